// Operations on files and folders by name: attributes, existence, deletion, full
// paths, folders with their missing parents, and the times of a folder.
//
// Every operation takes the name in both forms, narrow (ANSI code page) and wide
// (UTF-16, may be null), and picks the system call by one rule (UseWideName,
// platform/system_version.h): the wide-character call with the wide name on the NT
// family when the wide name is not empty, else the ANSI call with the narrow name.
// There is no fallback from one to the other when the call fails.
//
// None of them reports errors: callers decide from the results.
//
// Host backend (platform/posix/file_system_posix.cpp): names are the program's own,
// with '\' as separator; every '\' of a name given to the file system is turned into
// '/' first (a '\' can therefore not be part of a file name on the host). Attributes
// are derived from the file mode: FILE_ATTRIBUTE_DIRECTORY for folders,
// FILE_ATTRIBUTE_READONLY when the owner may not write, FILE_ATTRIBUTE_ARCHIVE for
// other files.
#pragma once

#include "platform/system_types.h"
#include "platform/time_stamp.h"

bool FileExist(const char *name, const wchar *nameW);
// The attributes, or INVALID_FILE_ATTRIBUTES (all bits set).
uint32 GetFileAttr(const char *name, const wchar *nameW);
bool SetFileAttr(const char *name, const wchar *nameW, uint32 attributes);
// SetFileAttr with 0: clears a read-only attribute before a file is replaced.
bool ClearFileAttr(const char *name, const wchar *nameW);
// True for valid attributes with FILE_ATTRIBUTE_DIRECTORY.
bool IsDir(uint32 attributes);
bool DelFile(const char *name, const wchar *nameW);

// The absolute form of a narrow name into out (outSize bytes); the name itself when
// the system cannot give one that fits. out may be name.
void ConvertNameToFull(const char *name, char *out, size_t outSize);

enum class MakeDirResult {
  kCreated = 0,
  kFailed = 1,       // Any failure but a missing parent; also: it exists already.
  kPathMissing = 2,  // The system answered "file not found" or "path not found".
};
// Creates one folder (no security attributes) and gives it the attributes.
[[nodiscard]] MakeDirResult MakeDir(const char *name, const wchar *nameW, uint32 attributes);

// Creates every folder named in the path that does not exist: one MakeDir for the text
// before each '\' (a '/' does not count), then, unless skipLastName is set or the path
// ends in a separator, for the whole path. Prefixes that exist or are not folders
// ("C:", "\\server") fail quietly. The wide path is walked when it is present and not
// empty, with the narrow one kept in step character by character.
void CreatePath(const char *path, const wchar *pathW, bool skipLastName);

// Sets the times of a file or folder (each time may be null or unset, and is then
// left as it is). A read-only attribute is cleared for the change and restored
// afterwards, whether or not the times could be set. Does nothing outside the NT
// family.
void SetFileTimeByName(const char *name, const wchar *nameW, const TimeStamp *modification,
                       const TimeStamp *creation, const TimeStamp *access);
