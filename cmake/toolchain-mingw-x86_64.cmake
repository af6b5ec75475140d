# Cross build of the Windows x86-64 module and its test programs with MinGW-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZOX_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model: GoogleTest needs std::mutex, which the Win32 model's C++
# library lacks. The module links no C++ library, so the choice does not reach it.
set(CMAKE_C_COMPILER ${ZOX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZOX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZOX_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZOX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Test programs run through Wine: this kernel runs 64-bit Windows programs only.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
