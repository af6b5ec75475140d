# Host (Linux) build: the portable core over the POSIX backend, the packer and the unit tests.
option(ZOX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)

add_compile_options(${ZOX_WARNINGS})
if(ZOX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

add_library(zox_core STATIC ${ZOX_CORE_SOURCES} ${ZOX_POSIX_SOURCES} ${ZOX_HEADLESS_SOURCES})
target_include_directories(zox_core PUBLIC ${CMAKE_SOURCE_DIR})

file(GLOB ZOX_PACK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/pack/*.cpp)
add_library(zox_pack STATIC ${ZOX_PACK_SOURCES})
target_link_libraries(zox_pack PUBLIC zox_core)

file(GLOB ZOXPAK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/zoxpak/*.cpp)
add_executable(zoxpak ${ZOXPAK_SOURCES})
target_link_libraries(zoxpak PRIVATE zox_pack)

find_package(GTest REQUIRED)
file(GLOB ZOX_HOST_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/*.cpp)
add_executable(host_tests ${ZOX_HOST_TESTS})
target_include_directories(host_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(host_tests PRIVATE zox_pack GTest::gtest GTest::gtest_main)
target_compile_definitions(host_tests PRIVATE
  ZOX_SHARED_TESTDATA="${CMAKE_SOURCE_DIR}/../shared/testdata"
  ZOXPAK_BINARY="$<TARGET_FILE:zoxpak>")
add_dependencies(host_tests zoxpak)
include(GoogleTest)
gtest_discover_tests(host_tests DISCOVERY_TIMEOUT 60)

file(GLOB ZOX_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${ZOX_BENCH_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(bench_${name} EXCLUDE_FROM_ALL ${src})
  target_link_libraries(bench_${name} PRIVATE zox_pack)
endforeach()
