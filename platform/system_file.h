// The primitive system calls behind File (platform/file.h), one implementation per
// backend (platform/win32/system_file.cpp, platform/posix/system_file.cpp). Every
// decision of the file object (the table of open files, retries, device fallback,
// negative seeks) is made in platform/file.cpp; these functions only call the system.
//
// Functions taking a name pair call the wide-character system function when nameW is
// not null and the ANSI one with name otherwise: the caller applies UseWideName
// (platform/system_version.h) and passes null for a name that must not be used.
#pragma once

#include "platform/system_types.h"

// Opens an existing file for reading, and writing when update; shareWrite lets other
// handles write while it is open. INVALID_HANDLE_VALUE on failure.
HANDLE SystemOpenFile(const char *name, const wchar *nameW, bool update, bool shareWrite);
// Creates a file, or empties an existing one, for reading and writing.
// INVALID_HANDLE_VALUE on failure.
HANDLE SystemCreateFile(const char *name, const wchar *nameW);
bool SystemCloseFile(HANDLE handle);
// One read of up to size bytes; *read is the count (0 at the end of the file).
bool SystemReadFile(HANDLE handle, void *data, uint32 size, uint32 *read);
// One write of the whole buffer; *written is the count the system reports as written,
// also when it fails part-way.
bool SystemWriteFile(HANDLE handle, const void *data, uint32 size, uint32 *written);
// Moves the position by offset from FILE_BEGIN, FILE_CURRENT or FILE_END and gives the
// new position. False on failure, and then *position is -1.
bool SystemSeekFile(HANDLE handle, int64 offset, int method, int64 *position);
// Ends the file at the current position.
bool SystemTruncateFile(HANDLE handle);
// Sets the times given as UTC FILETIMEs; a null time is left as it is.
bool SystemSetFileTimes(HANDLE handle, const FILETIME *creation, const FILETIME *access,
                        const FILETIME *modification);
// True when the handle is a character device or a pipe (on the host also a socket).
bool SystemIsDevice(HANDLE handle);
bool SystemDeleteFile(const char *name, const wchar *nameW);
bool SystemSetFileAttributes(const char *name, const wchar *nameW, uint32 attributes);
