# Host (Linux) build: the portable core over the POSIX backend, the packer and the unit tests.
option(ZOX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)

add_compile_options(${ZOX_WARNINGS})
# Without a chosen build type: optimised enough that the sanitized tests of the
# decoders run quickly, with debug information for the sanitizers' reports.
if(NOT CMAKE_BUILD_TYPE)
  add_compile_options(-O1 -g)
endif()
if(ZOX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

add_library(zox_core STATIC ${ZOX_CORE_SOURCES} ${ZOX_POSIX_SOURCES} ${ZOX_HEADLESS_SOURCES})
target_include_directories(zox_core PUBLIC ${CMAKE_SOURCE_DIR})

# The tree grows file by file: targets whose folder is still empty are left out (the
# packer's library is then only the core).
file(GLOB ZOX_PACK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/pack/*.cpp)
if(ZOX_PACK_SOURCES)
  add_library(zox_pack STATIC ${ZOX_PACK_SOURCES})
  target_link_libraries(zox_pack PUBLIC zox_core)
else()
  add_library(zox_pack INTERFACE)
  target_link_libraries(zox_pack INTERFACE zox_core)
endif()

file(GLOB ZOXPAK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/zoxpak/*.cpp)
if(ZOXPAK_SOURCES)
  add_executable(zoxpak ${ZOXPAK_SOURCES})
  target_link_libraries(zoxpak PRIVATE zox_pack)
  include(${CMAKE_SOURCE_DIR}/cmake/install.cmake)
endif()

find_package(GTest REQUIRED)
file(GLOB ZOX_HOST_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/*.cpp)
if(ZOX_HOST_TESTS)
  add_executable(host_tests ${ZOX_HOST_TESTS})
  target_include_directories(host_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(host_tests PRIVATE zox_pack GTest::gtest GTest::gtest_main)
  target_compile_definitions(host_tests PRIVATE
    ZOX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  if(TARGET zoxpak)
    target_compile_definitions(host_tests PRIVATE ZOXPAK_BINARY="$<TARGET_FILE:zoxpak>")
    add_dependencies(host_tests zoxpak)
  endif()
  include(GoogleTest)
  # NO_PRETTY_VALUES: CTest names parameterised cases by index, not by a print of the
  # parameter (which for a record holds pointers and changes from run to run).
  gtest_discover_tests(host_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endif()

# Benchmarks: one program per bench/*.cpp, built only on request (scripts/bench.sh
# builds them in a Release build without sanitizers). They measure against zlib and
# libdeflate in the same run, so they exist only when both are installed.
file(GLOB ZOX_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
find_package(ZLIB QUIET)
find_library(ZOX_LIBDEFLATE_LIBRARY deflate)
find_path(ZOX_LIBDEFLATE_INCLUDE_DIR libdeflate.h)
if(ZOX_BENCH_SOURCES AND ZLIB_FOUND AND ZOX_LIBDEFLATE_LIBRARY AND ZOX_LIBDEFLATE_INCLUDE_DIR)
  foreach(src ${ZOX_BENCH_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(bench_${name} EXCLUDE_FROM_ALL ${src})
    # The filter benchmark takes its sample files and programs from the test helpers.
    target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/tests
                               ${ZOX_LIBDEFLATE_INCLUDE_DIR})
    target_link_libraries(bench_${name} PRIVATE zox_pack ZLIB::ZLIB ${ZOX_LIBDEFLATE_LIBRARY})
  endforeach()
elseif(ZOX_BENCH_SOURCES)
  message(STATUS "Benchmarks left out: they need zlib1g-dev and libdeflate-dev")
endif()

# Fuzz targets: corpus replay tests in every build, libFuzzer programs with ZOX_FUZZ.
include(${CMAKE_SOURCE_DIR}/cmake/fuzz.cmake)
