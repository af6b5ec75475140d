// Host backend of the folder scan over opendir/readdir. The host counts as a system
// of the NT family (platform/posix/system_version.cpp), so the scan works as there:
// the wide mask decides, and the found names are built from it.
//
// The mask's name part is matched against each entry with MatchWildcard, in the
// host's file-name bytes (UTF-8). A name part without '*' or '?' is looked up
// directly, as FindFirstFile does for a plain name.
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include "platform/charset.h"
#include "platform/find_scan.h"
#include "platform/memory.h"
#include "platform/path_chars.h"
#include "platform/path_names.h"
#include "platform/posix/host_names.h"
#include "platform/strings.h"
#include "platform/wildcard.h"

namespace {

struct HostScan {
  DIR *dir;  // null for the lookup of a plain name, which yields one entry
  bool singleDone;
  wchar maskW[kNameBufferSize];
  char folder[kHostNameBufferSize];   // host form, "" for the current folder
  char pattern[kHostNameBufferSize];  // the name part, host form
};

HostScan *ToScan(HANDLE handle) { return static_cast<HostScan *>(handle); }

// Fills fd from the entry `found` (host bytes) of the scan; false when its full name
// does not fit or it cannot be looked at.
bool FillEntry(const HostScan &scan, const char *found, FindData *fd) {
  char path[kHostNameBufferSize];
  size_t folderLength = StrLen(scan.folder);
  if (folderLength + StrLen(found) + 1 > sizeof(path)) return false;
  StrCpy(path, scan.folder);
  StrCat(path, found);
  struct stat info;
  if (stat(path, &info) != 0 && lstat(path, &info) != 0) return false;
  wchar foundW[kNameBufferSize];
  if (!CharToWide(found, foundW, kNameBufferSize)) return false;
  if (!ReplaceNamePartW(scan.maskW, foundW, fd->nameW)) return false;
  if (!WideToChar(fd->nameW, fd->name, kNameBufferSize)) return false;
  fd->shortName[0] = 0;
  uint64 size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64>(info.st_size);
  FILETIME creation = HostTimeToFileTime(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
  FILETIME access = HostTimeToFileTime(info.st_atim.tv_sec, info.st_atim.tv_nsec);
  FILETIME write = HostTimeToFileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  FillFoundEntry(fd, static_cast<uint32>(size >> 32), static_cast<uint32>(size),
                 HostAttributes(info.st_mode), creation, access, write, true);
  return true;
}

// Starts a scan: splits the mask into folder and pattern, opens the folder.
HostScan *StartScan(const char *mask, const wchar *maskW, FindData *fd) {
  HostScan *scan = static_cast<HostScan *>(Alloc(sizeof(HostScan)));
  if (scan == nullptr) {
    fd->error = true;
    return nullptr;
  }
  scan->dir = nullptr;
  scan->singleDone = false;
  bool ok = true;
  if (maskW[0] != 0)
    path_chars::CopyCut(scan->maskW, maskW, kNameBufferSize);
  else
    ok = CharToWide(mask, scan->maskW, kNameBufferSize);
  char hostMask[kHostNameBufferSize];
  if (!ok || HostFileName(nullptr, scan->maskW, hostMask) == nullptr) {
    Free(scan);
    fd->error = false;
    return nullptr;
  }
  const char *namePart = StrRChr(hostMask, '/');
  namePart = namePart != nullptr ? namePart + 1 : hostMask;
  size_t folderLength = static_cast<size_t>(namePart - hostMask);
  MemCpy(scan->folder, hostMask, folderLength);
  scan->folder[folderLength] = 0;
  StrCpy(scan->pattern, namePart);
  if (scan->pattern[0] == 0) {  // "dir\" names no entry
    Free(scan);
    fd->error = false;
    return nullptr;
  }
  if (IsWildcard(scan->pattern, nullptr)) {
    scan->dir = opendir(folderLength != 0 ? scan->folder : ".");
    if (scan->dir == nullptr) {
      fd->error = errno != ENOENT && errno != ENOTDIR;
      Free(scan);
      return nullptr;
    }
  }
  return scan;
}

// The next entry of the scan, or false at its end.
bool Advance(HostScan *scan, FindData *fd) {
  if (scan->dir == nullptr) {
    if (scan->singleDone) return false;
    scan->singleDone = true;
    return FillEntry(*scan, scan->pattern, fd);
  }
  for (;;) {
    errno = 0;
    dirent *entry = readdir(scan->dir);
    if (entry == nullptr) {
      fd->error = errno != 0;
      return false;
    }
    if (MatchWildcard(scan->pattern, entry->d_name) && FillEntry(*scan, entry->d_name, fd))
      return true;
  }
}

void CloseScan(HostScan *scan) {
  if (scan->dir != nullptr) closedir(scan->dir);
  Free(scan);
}

}  // namespace

HANDLE FindScanStep(HANDLE handle, const char *mask, const wchar *maskW, FindData *fd) {
  bool started = handle == INVALID_HANDLE_VALUE;
  HostScan *scan = started ? StartScan(mask, maskW, fd) : ToScan(handle);
  if (scan == nullptr) return INVALID_HANDLE_VALUE;
  if (Advance(scan, fd)) return scan;
  // FindFirstFile finding nothing is "file not found", which is no error.
  if (started) {
    if (scan->dir == nullptr) fd->error = false;
    CloseScan(scan);
  }
  return INVALID_HANDLE_VALUE;
}

void FindScanClose(HANDLE handle) { CloseScan(ToScan(handle)); }
