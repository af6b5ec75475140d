// The Win32 types and constants that portable code shares with the system.
// On Windows they come from the system headers; on the host the few that the
// portable core uses are defined here with the same names and values, so that
// one source serves both backends.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
// Product code includes this header, never <windows.h> directly: a few system names
// equal ours. kernel32's FatalExit is renamed out of the way (we never call it), and
// the macros OemToAnsi/AnsiToOem (old names of OemToCharA/CharToOemA) are dropped.
#define FatalExit SystemFatalExit
#include <windows.h>
#undef FatalExit
#undef OemToAnsi
#undef AnsiToOem
#else
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int BOOL;
typedef void *HANDLE;
typedef void *HWND;
typedef void *HINSTANCE;
typedef intptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef unsigned int UINT;

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#endif

// UTF-16 text. Windows' own wchar_t is 16 bits wide, the host's is not, so the
// portable code uses char16_t everywhere and the Win32 backend casts at the system call.
typedef char16_t wchar;
typedef uint8_t byte;
typedef int64_t int64;
typedef uint64_t uint64;
typedef uint32_t uint32;
typedef uint16_t uint16;
