// The system version as far as the program cares: whether the system belongs to the
// NT family, which decides between the wide-character and the ANSI system calls.
#pragma once

#include "platform/system_types.h"

// The major version of the system when it belongs to the NT family, else 0 (the 9x
// family). Asked once and kept. The host counts as an NT-family system: its file
// names take every Unicode character (see platform/posix/system_version.cpp).
int WinNtVersion();

// The rule for every system call that takes a file name: the wide-character call with
// nameW when the system is of the NT family and nameW is present and not empty,
// otherwise the ANSI call with the narrow name. There is no fallback from one to the
// other on failure.
inline bool UseWideName(const wchar *nameW) {
  return nameW != nullptr && nameW[0] != 0 && WinNtVersion() != 0;
}
