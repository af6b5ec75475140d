// The system calls behind platform/file_system.cpp and platform/find.cpp, one
// implementation per backend (platform/win32/file_system_win32.cpp,
// platform/posix/file_system_posix.cpp). A non-null nameW selects the wide-character
// call: the caller applies UseWideName and passes null for a name that must not be used.
#pragma once

#include "platform/file_system.h"
#include "platform/system_types.h"

namespace fs_calls {

// GetFileAttributes: the attributes or INVALID_FILE_ATTRIBUTES.
uint32 ReadAttributes(const char *name, const wchar *nameW);
bool WriteAttributes(const char *name, const wchar *nameW, uint32 attributes);
bool Remove(const char *name, const wchar *nameW);
// CreateDirectory without security attributes; kPathMissing for "file not found" and
// "path not found", kFailed for any other failure.
MakeDirResult MakeFolder(const char *name, const wchar *nameW);
// Opens the file or folder for writing its times and sets the given ones (UTC; null
// leaves a time as it is). False when it could not be opened or set.
bool SetTimes(const char *name, const wchar *nameW, const FILETIME *creation,
              const FILETIME *access, const FILETIME *modification);
// GetFullPathName into out of outSize bytes; false when it fails or does not fit.
bool FullName(const char *name, char *out, size_t outSize);

}  // namespace fs_calls
