// Scanning a folder with a wildcard mask, and looking up one file or folder.
#pragma once

#include "platform/charset.h"
#include "platform/system_types.h"
#include "platform/time_stamp.h"

// One directory entry.
struct FindData {
  // Full name: the folder part of the mask followed by the entry's name.
  char name[kNameBufferSize];
  // The same in UTF-16; empty when every character of the name lies between 0x20 and
  // 0x7F, so that the narrow form says everything.
  wchar nameW[kNameBufferSize];
  uint64 size;
  uint32 attributes;
  uint32 dosTime;  // mtime in the MS-DOS form
  bool isDir;
  TimeStamp mtime;
  TimeStamp ctime;
  TimeStamp atime;
  // The system's alternate (8.3) name of the entry; empty when it keeps none (always
  // on the host).
  char shortName[kNameBufferSize];
  // The times exactly as the system reported them (UTC).
  FILETIME rawCreationTime;
  FILETIME rawAccessTime;
  FILETIME rawWriteTime;
  // The last scan step failed for a reason other than the absence of further entries.
  bool error = false;
};

// A folder scan. The entries "." and ".." are never returned. An entry whose full name
// would not fit in the 1024-unit buffers is passed over.
//
// Host backend: the mask's name part is matched with MatchWildcard (platform/
// wildcard.h) against each entry of the folder, so the host follows the system's rules
// for '*', '?' and dots; a name part without a wildcard is looked up directly.
class FindFile {
 public:
  FindFile() = default;
  FindFile(const FindFile &) = delete;
  FindFile &operator=(const FindFile &) = delete;
  ~FindFile();

  // Stores the mask (a folder part and a name that may hold '*' and '?') and starts a
  // new scan with the next Next. The wide mask is maskW when given and not empty, else
  // the narrow one converted.
  void SetMask(const char *newMask, const wchar *newMaskW = nullptr);
  // The next entry: true and fd filled, or false when there is none or the mask is
  // empty.
  bool Next(FindData *fd);
  // Looks up one file or folder by name, without a scan: false when the name holds '*'
  // or '?' or nothing is found.
  static bool FastFind(const char *name, const wchar *nameW, FindData *fd);

  char mask[kNameBufferSize] = {};
  wchar maskW[kNameBufferSize] = {};
  bool firstCall = true;
  HANDLE findHandle = INVALID_HANDLE_VALUE;

 private:
  void CloseScan();
};
