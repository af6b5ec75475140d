# Cross build of the Windows i686 module with MinGW-w64. Its programs are built and
# checked (imports, size) but not run: this kernel cannot run 32-bit programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZOX_MINGW_PREFIX i686-w64-mingw32)
# The POSIX thread model: GoogleTest needs std::mutex, which the Win32 model's C++
# library lacks. The module links no C++ library, so the choice does not reach it.
set(CMAKE_C_COMPILER ${ZOX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZOX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZOX_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZOX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
