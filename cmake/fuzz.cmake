# Fuzz targets: one fuzz/<name>_fuzz.cpp per parser or decoder, each defining
# LLVMFuzzerTestOneInput. Every host build replays the stored corpus of each target
# (fuzz/corpus/<name>/) as an ordinary test, fuzz_replay_<name>. With -DZOX_FUZZ=ON and
# clang++ as the compiler, fuzz_<name> is also built as a libFuzzer program
# (scripts/fuzz.sh runs them for a bounded time). See fuzz/README.md.
option(ZOX_FUZZ "Build the libFuzzer programs fuzz_<name> (needs clang++)" OFF)

file(GLOB ZOX_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)

if(ZOX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZOX_FUZZ needs clang++ (CMAKE_CXX_COMPILER=clang++)")
  endif()
  # Coverage for the fuzzer in everything the targets call. Warnings that only clang
  # gives must not stop a fuzzing run: the gcc build keeps -Werror.
  foreach(lib zox_core zox_pack)
    get_target_property(type ${lib} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link -Wno-error)
    endif()
  endforeach()
endif()

foreach(src ${ZOX_FUZZ_TARGETS})
  get_filename_component(file ${src} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${file})

  add_executable(fuzz_replay_${name} ${src} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_include_directories(fuzz_replay_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(fuzz_replay_${name} PRIVATE zox_pack)
  add_test(NAME fuzz_replay_${name}
    COMMAND fuzz_replay_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})

  if(ZOX_FUZZ)
    add_executable(fuzz_${name} EXCLUDE_FROM_ALL ${src})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer -Wno-error)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE zox_pack)
    list(APPEND ZOX_FUZZ_PROGRAMS fuzz_${name})
  endif()
endforeach()

if(ZOX_FUZZ AND ZOX_FUZZ_PROGRAMS)
  add_custom_target(fuzz_programs DEPENDS ${ZOX_FUZZ_PROGRAMS})
endif()
