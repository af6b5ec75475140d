# Windows build (MinGW-w64): the module zoxsfx32.exe / zoxsfx64.exe without any C or C++
# runtime, and on x86-64 the test programs that run the Win32 backend under Wine.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(ZOX_MODULE_NAME zoxsfx32)
else()
  set(ZOX_MODULE_NAME zoxsfx64)
endif()

# Code that goes into the module: no exceptions, no RTTI, no unwind tables, no stack
# protector, no loops turned into calls of memcpy/memset behind our back, and new may
# return null (-fcheck-new: the compiler neither assumes success nor constructs into a
# null block). Every function and datum in its own section so that the link keeps
# only what the module uses.
set(ZOX_NO_RUNTIME_FLAGS
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-stack-protector -fno-tree-loop-distribute-patterns -fno-threadsafe-statics
  -fno-use-cxa-atexit -fcheck-new -ffunction-sections -fdata-sections)
set(ZOX_SYSTEM_LIBS kernel32 user32 gdi32 comctl32 comdlg32 shell32 ole32 oleaut32 uuid advapi32)

add_library(zox_core STATIC ${ZOX_CORE_SOURCES} ${ZOX_WIN32_SOURCES})
target_include_directories(zox_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(zox_core PRIVATE ${ZOX_WARNINGS} ${ZOX_NO_RUNTIME_FLAGS} -O2)
target_compile_definitions(zox_core PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501)

# The module. -nostdlib: nothing but our objects, the system import libraries and
# libgcc's arithmetic helpers (64-bit division on i686, stack probes), so a call the
# compiler emits to a function we do not define (module/runtime.cpp) fails the link,
# and so does a static destructor of a local object (it needs atexit). The implicit
# linker script no-static-init.ld fails it for static constructors and destructors of
# global objects.
file(GLOB ZOX_MODULE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/module/*.cpp ${CMAKE_SOURCE_DIR}/ui/win32/*.rc)
add_executable(${ZOX_MODULE_NAME} WIN32 ${ZOX_MODULE_SOURCES} ${ZOX_APP_WIN32_SOURCES})
target_compile_options(${ZOX_MODULE_NAME} PRIVATE
  $<$<COMPILE_LANGUAGE:CXX>:${ZOX_WARNINGS} ${ZOX_NO_RUNTIME_FLAGS} -O2>)
target_link_options(${ZOX_MODULE_NAME} PRIVATE
  -nostdlib -nostartfiles -static -s -Wl,--gc-sections
  -Wl,--stack=0x200000 -Wl,--nxcompat -Wl,--dynamicbase
  -Wl,--defsym=__zox_pointer_size=${CMAKE_SIZEOF_VOID_P}
  ${CMAKE_SOURCE_DIR}/cmake/no-static-init.ld)
set_property(TARGET ${ZOX_MODULE_NAME} APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/cmake/no-static-init.ld)
target_link_libraries(${ZOX_MODULE_NAME} PRIVATE zox_core ${ZOX_SYSTEM_LIBS} gcc)

# The icon and the side picture are drawn at build time (scripts/make-art.py) into the
# build tree, where the resource compiler finds them; the manifest sits beside the
# resource script.
set(ZOX_ART_DIR ${CMAKE_BINARY_DIR}/art)
set(ZOX_ART_FILES ${ZOX_ART_DIR}/logo.bmp ${ZOX_ART_DIR}/app.ico)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${ZOX_ART_FILES}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/make-art.py ${ZOX_ART_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-art.py
  COMMENT "Drawing the module's icon and side picture")
target_sources(${ZOX_MODULE_NAME} PRIVATE ${ZOX_ART_FILES})
target_include_directories(${ZOX_MODULE_NAME} PRIVATE ${ZOX_ART_DIR} ${CMAKE_SOURCE_DIR}/ui/win32)
set_source_files_properties(${CMAKE_SOURCE_DIR}/ui/win32/start_dialog.rc PROPERTIES
  OBJECT_DEPENDS "${ZOX_ART_FILES};${CMAKE_SOURCE_DIR}/ui/win32/zoxsfx.manifest")
# The version resource's texts (ui/win32/version.rc), written beside the art.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(ZOX_MODULE_BITS 32-bit)
else()
  set(ZOX_MODULE_BITS 64-bit)
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/module_version.h.in ${ZOX_ART_DIR}/zox_version.h @ONLY)
set_source_files_properties(${CMAKE_SOURCE_DIR}/ui/win32/version.rc PROPERTIES
  OBJECT_DEPENDS ${ZOX_ART_DIR}/zox_version.h)

# The module imports system DLLs only, and its own bytes never hold the archive
# signature or the messages-block marker (the search would find them in the module).
add_test(NAME ${ZOX_MODULE_NAME}_imports_and_bytes
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-module.sh
          $<TARGET_FILE:${ZOX_MODULE_NAME}> ${ZOX_MINGW_PREFIX}-objdump)
set_tests_properties(${ZOX_MODULE_NAME}_imports_and_bytes PROPERTIES SKIP_RETURN_CODE 77)

if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # The module run under Wine: alone it finds no archive (exit code 2); joined to an
  # archive by the host packer (ZOX_HOST_ZOXPAK, the host build's zoxpak) it finds it.
  set(ZOX_HOST_ZOXPAK "" CACHE FILEPATH "The host build's zoxpak, for tests that make installers")
  add_test(NAME ${ZOX_MODULE_NAME}_finds_its_archive
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/module-run-test.sh
            $<TARGET_FILE:${ZOX_MODULE_NAME}> ${ZOX_HOST_ZOXPAK})
  set_tests_properties(${ZOX_MODULE_NAME}_finds_its_archive PROPERTIES SKIP_RETURN_CODE 77)

  # The installer's dialogs worked by a driver program under Wine (scripts/gui-test.sh):
  # installers made by the host packer, each run through a scenario of clicks and
  # checks, with screenshots of the dialogs left in gui-test/ of the build tree.
  add_executable(gui_driver ${CMAKE_SOURCE_DIR}/tests/win32/gui_driver/gui_driver.cpp)
  target_compile_options(gui_driver PRIVATE ${ZOX_WARNINGS})
  target_link_options(gui_driver PRIVATE -static)
  target_link_libraries(gui_driver PRIVATE user32 gdi32)
  add_test(NAME ${ZOX_MODULE_NAME}_gui_scenarios
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/gui-test.sh $<TARGET_FILE:${ZOX_MODULE_NAME}>
            $<TARGET_FILE:gui_driver> "${ZOX_HOST_ZOXPAK}" ${CMAKE_BINARY_DIR}/gui-test)
  # About 15 s a scenario on an idle machine.
  set_tests_properties(${ZOX_MODULE_NAME}_gui_scenarios PROPERTIES SKIP_RETURN_CODE 77
    TIMEOUT 1800)

  # GoogleTest from Debian's source package, built for Windows and linked statically:
  # the test programs carry their C and C++ runtime, so Wine needs no MinGW DLLs.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # The Win32 backend's tests: the portable core and the Win32 backend (zox_core,
  # built exactly as for the module) with the headless UI, run under Wine.
  file(GLOB ZOX_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*.cpp)
  # Test dialogs (tests/win32/*.rc), the module's string table to compare with the
  # headless one, the dialog translation, and the prompt dialogs with their templates
  # and pickers, which the tests drive on real windows.
  file(GLOB ZOX_WIN32_TEST_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*.rc)
  # The packer's archive writer (host-style std:: code, which MinGW compiles too), so
  # that the tests build their fixture archives themselves.
  file(GLOB ZOX_WIN32_TEST_PACK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/pack/*.cpp)
  if(ZOX_WIN32_TESTS)
    add_executable(win32_tests ${ZOX_WIN32_TESTS} ${ZOX_HEADLESS_SOURCES} ${ZOX_WIN32_TEST_PACK_SOURCES}
      ${ZOX_WIN32_TEST_RESOURCES} ${CMAKE_SOURCE_DIR}/ui/win32/strings.rc
      ${CMAKE_SOURCE_DIR}/ui/win32/dialog_hook.cpp
      ${CMAKE_SOURCE_DIR}/ui/win32/prompt_dialogs.rc
      ${CMAKE_SOURCE_DIR}/ui/win32/prompt_dialogs.cpp ${CMAKE_SOURCE_DIR}/ui/win32/browse.cpp)
    target_include_directories(win32_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(win32_tests PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${ZOX_WARNINGS}>)
    # Paths as the test program sees them: Wine maps the root of this file system to
    # drive Z:.
    target_compile_definitions(win32_tests PRIVATE
      ZOX_MODULE_BINARY="Z:$<TARGET_FILE:${ZOX_MODULE_NAME}>"
      ZOX_TEST_DATA="Z:${CMAKE_SOURCE_DIR}/tests/data")
    add_dependencies(win32_tests ${ZOX_MODULE_NAME})
    target_link_libraries(win32_tests PRIVATE zox_core gtest gtest_main ${ZOX_SYSTEM_LIBS})
    target_link_options(win32_tests PRIVATE -static)
    # Starting a program under Wine costs from half a second on an idle machine to
    # several on a busy one, so by default the cases run in a few processes (GoogleTest
    # shards). -DZOX_WIN32_TEST_SHARDS=0 makes each case its own CTest test, listed when
    # ctest runs: a failing case is then named in CTest's summary and one crash takes
    # down one case.
    set(ZOX_WIN32_TEST_SHARDS 4 CACHE STRING
      "Run the Win32 tests in this many processes; 0: one CTest test per case")
    if(ZOX_WIN32_TEST_SHARDS GREATER 0)
      math(EXPR last_shard "${ZOX_WIN32_TEST_SHARDS} - 1")
      foreach(shard RANGE ${last_shard})
        add_test(NAME win32_tests_shard_${shard} COMMAND win32_tests)
        set_tests_properties(win32_tests_shard_${shard} PROPERTIES ENVIRONMENT
          "GTEST_TOTAL_SHARDS=${ZOX_WIN32_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
      endforeach()
    else()
      include(GoogleTest)
      # NO_PRETTY_VALUES: parameterised cases are named by index, not by a print of
      # the parameter (which for a record holds pointers).
      gtest_discover_tests(win32_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        NO_PRETTY_VALUES)
    endif()
  endif()
endif()
