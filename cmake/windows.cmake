# Windows build (MinGW-w64): the module zoxsfx32.exe / zoxsfx64.exe without any C or C++
# runtime, and on x86-64 the test programs that run the Win32 backend under Wine.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(ZOX_MODULE_NAME zoxsfx32)
else()
  set(ZOX_MODULE_NAME zoxsfx64)
endif()

# Code that goes into the module: no exceptions, no RTTI, no unwind tables, no stack
# protector, and no loops turned into calls of memcpy/memset behind our back.
set(ZOX_NO_RUNTIME_FLAGS
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-stack-protector -fno-tree-loop-distribute-patterns -fno-threadsafe-statics
  -fno-use-cxa-atexit)
set(ZOX_SYSTEM_LIBS kernel32 user32 gdi32 comctl32 comdlg32 shell32 ole32 oleaut32 uuid advapi32)

add_library(zox_core STATIC ${ZOX_CORE_SOURCES} ${ZOX_WIN32_SOURCES})
target_include_directories(zox_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(zox_core PRIVATE ${ZOX_WARNINGS} ${ZOX_NO_RUNTIME_FLAGS} -O2)
target_compile_definitions(zox_core PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501)

file(GLOB ZOX_MODULE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/module/*.cpp ${CMAKE_SOURCE_DIR}/ui/win32/*.rc)
add_executable(${ZOX_MODULE_NAME} WIN32 ${ZOX_MODULE_SOURCES} ${ZOX_APP_WIN32_SOURCES})
target_compile_options(${ZOX_MODULE_NAME} PRIVATE
  $<$<COMPILE_LANGUAGE:CXX>:${ZOX_WARNINGS} ${ZOX_NO_RUNTIME_FLAGS} -O2>)
target_link_options(${ZOX_MODULE_NAME} PRIVATE
  -nostdlib -nostartfiles -static -s
  -Wl,--stack,0x200000,0x200000 -Wl,--nxcompat -Wl,--dynamicbase)
target_link_libraries(${ZOX_MODULE_NAME} PRIVATE zox_core ${ZOX_SYSTEM_LIBS} gcc)

# The module imports system DLLs only, and its own bytes never hold the archive
# signature or the messages-block marker (the search would find them in the module).
add_test(NAME module_imports_system_dlls_only
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-module.sh
          $<TARGET_FILE:${ZOX_MODULE_NAME}> ${ZOX_MINGW_PREFIX}-objdump)
set_tests_properties(module_imports_system_dlls_only PROPERTIES
  SKIP_RETURN_CODE 77)

if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # GoogleTest from Debian's source package, built for Windows.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  file(GLOB ZOX_HEADLESS_WIN CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/headless/*.cpp)
  add_library(zox_headless STATIC ${ZOX_HEADLESS_WIN})
  target_link_libraries(zox_headless PUBLIC zox_core)
  target_compile_options(zox_headless PRIVATE ${ZOX_WARNINGS})

  file(GLOB ZOX_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*.cpp)
  if(ZOX_WIN32_TESTS)
    add_executable(win32_tests ${ZOX_WIN32_TESTS})
    target_include_directories(win32_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(win32_tests PRIVATE zox_headless zox_core gtest gtest_main ${ZOX_SYSTEM_LIBS})
    target_link_options(win32_tests PRIVATE -static)
    add_test(NAME win32_tests COMMAND win32_tests)
  endif()
endif()
