// Folder scans: the rules of FindFile shared by both backends; the scan step itself is
// in platform/*/find_*.cpp.
#include "platform/find.h"

#include "platform/file_system.h"
#include "platform/find_scan.h"
#include "platform/path_chars.h"
#include "platform/path_names.h"
#include "platform/strings.h"

namespace {

const char *NamePart(const char *path) { return PointToName(path); }
const wchar *NamePart(const wchar *path) { return PointToNameW(path); }

// Copies the folder part of mask, meaning everything before PointToName's position, then found
// with its terminator. For example, mask "dir\*.txt" and found "a.txt" give folder 4 and out
// "dir\a.txt". out must hold kNameBufferSize units; the check counts the terminator.
template <class C>
bool ReplaceNamePartT(const C *mask, const C *found, C *out) {
  size_t folder = static_cast<size_t>(NamePart(mask) - mask);
  size_t length = path_chars::Length(found);
  if (folder + length + 1 > kNameBufferSize) return false;
  for (size_t i = 0; i < folder; i++) out[i] = mask[i];
  for (size_t i = 0; i <= length; i++) out[folder + i] = found[i];
  return true;
}

// Units from 0x20 through 0x7F inclusive; an empty string counts as plain.
template <class C>
bool IsPlainText(const C *s) {
  for (; *s != 0; s++)
    if (path_chars::Unit(*s) < 0x20 || path_chars::Unit(*s) > 0x7F) return false;
  return true;
}

// Tests only the name part, since fd->name carries the mask's folder part in front.
bool IsDotOrDotDot(const char *name) {
  const char *part = PointToName(name);
  return part[0] == '.' && (part[1] == 0 || (part[1] == '.' && part[2] == 0));
}

}  // namespace

bool ReplaceNamePart(const char *mask, const char *found, char *out) {
  return ReplaceNamePartT(mask, found, out);
}

bool ReplaceNamePartW(const wchar *mask, const wchar *found, wchar *out) {
  return ReplaceNamePartT(mask, found, out);
}

void FillFoundEntry(FindData *fd, uint32 sizeHigh, uint32 sizeLow, uint32 attributes,
                    const FILETIME &creation, const FILETIME &access, const FILETIME &write,
                    bool wideNameDecides) {
  // For example, sizeHigh 1 and sizeLow 5 give 4294967301.
  fd->size = (static_cast<uint64>(sizeHigh) << 32) | sizeLow;
  fd->attributes = attributes;
  fd->rawCreationTime = creation;
  fd->rawAccessTime = access;
  fd->rawWriteTime = write;
  fd->mtime.SetFromFileTime(write);
  fd->ctime.SetFromFileTime(creation);
  fd->atime.SetFromFileTime(access);
  fd->dosTime = fd->mtime.GetDos();
  // When the deciding form is plain, nameW is emptied, so readers of fd go by the narrow name
  // alone.
  bool plain = wideNameDecides ? IsPlainText(fd->nameW) : IsPlainText(fd->name);
  if (plain) fd->nameW[0] = 0;
}

FindFile::~FindFile() { CloseScan(); }

// Resetting the handle makes a second call, such as from the destructor after SetMask, do nothing.
void FindFile::CloseScan() {
  if (findHandle != INVALID_HANDLE_VALUE) FindScanClose(findHandle);
  findHandle = INVALID_HANDLE_VALUE;
}

void FindFile::SetMask(const char *newMask, const wchar *newMaskW) {
  // A new mask ends the scan in progress, and the wide mask always follows the new
  // narrow one: a wide mask kept from an earlier call would scan the old folder.
  CloseScan();
  path_chars::CopyCut(mask, newMask, kNameBufferSize);
  if (newMaskW != nullptr && newMaskW[0] != 0)
    path_chars::CopyCut(maskW, newMaskW, kNameBufferSize);
  else if (!CharToWide(mask, maskW, kNameBufferSize))
    maskW[0] = 0;
  firstCall = true;
}

bool FindFile::Next(FindData *fd) {
  if (mask[0] == 0) return false;
  for (;;) {
    // The first step starts the scan. If it finds nothing, firstCall stays true and the next call
    // starts again. A failed continuation keeps findHandle for CloseScan.
    HANDLE handle = FindScanStep(firstCall ? INVALID_HANDLE_VALUE : findHandle, mask, maskW, fd);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // The handle is stored before firstCall is cleared, so skipping "." continues this same scan.
    if (firstCall) findHandle = handle;
    fd->isDir = IsDir(fd->attributes);
    firstCall = false;
    if (!IsDotOrDotDot(fd->name)) return true;
  }
}

bool FindFile::FastFind(const char *name, const wchar *nameW, FindData *fd) {
  if (IsWildcard(name, nameW)) return false;
  // The entry is not filtered for "." or "..", and the scan handle is closed at once.
  HANDLE handle = FindScanStep(INVALID_HANDLE_VALUE, name, NullToEmpty(nameW), fd);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FindScanClose(handle);
  fd->isDir = IsDir(fd->attributes);
  return true;
}
