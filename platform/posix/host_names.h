// Names as the host's file system takes them. The program holds names in the Windows
// form: '\' separates folders, and a wide name (UTF-16) may stand beside the narrow
// one (UTF-8 on the host). Every name given to the host's file system passes through
// HostFileName, so that "dir\file" is the file "file" in the folder "dir" on both
// backends. A consequence: a '\' can never be part of a file name on the host.
#pragma once

#include "platform/charset.h"
#include "platform/system_types.h"

// Room for the UTF-8 form of a 1023-unit wide name: at most 3 bytes a unit.
constexpr size_t kHostNameBufferSize = 4 * kNameBufferSize;

// nameW in UTF-8 when it is not null, else name, with every '\' turned into '/', in
// buffer (kHostNameBufferSize bytes). Null when it does not fit.
const char *HostFileName(const char *name, const wchar *nameW, char *buffer);

// The Windows attributes of a file of the given st_mode: FILE_ATTRIBUTE_DIRECTORY for a
// folder, FILE_ATTRIBUTE_ARCHIVE for anything else, plus FILE_ATTRIBUTE_READONLY when
// the owner may not write.
uint32 HostAttributes(uint32 mode);

// A UTC FILETIME from the host's seconds and nanoseconds since 1970, and back.
FILETIME HostTimeToFileTime(int64 seconds, long nanoseconds);
void FileTimeToHostTime(const FILETIME &time, int64 *seconds, long *nanoseconds);

// The time for futimens/utimensat: UTIME_OMIT (leave the time alone) for null.
struct timespec HostTimespec(const FILETIME *time);
