// Taking path strings apart. Each function is one template over the character type:
// narrow text steps by characters (multi-byte rule), wide text by units.
#include "platform/path_names.h"

#include "platform/path_chars.h"
#include "platform/strings.h"
#include "platform/upper_case.h"

using path_chars::IsSingle;
using path_chars::Length;
using path_chars::Next;

namespace {

template <class C>
C *PointToNameT(const C *path) {
  const C *name = path;
  for (const C *p = path; *p != 0; p = Next(p))
    if (IsPathDiv(*p)) name = p + 1;
  // Only a separator-free name is checked for a drive, and only when its first character is
  // single-byte, so a trail byte equal to ':' is not mistaken for one; "C:" alone gives the
  // terminator, an empty name part.
  if (name == path && path[0] != 0 && IsSingle(path) && IsDriveDiv(path[1])) name = path + 2;
  return const_cast<C *>(name);
}

template <class C>
C *PointToLastCharT(const C *path) {
  const C *last = path;
  // Moving by Next leaves last on the first unit of the final character, so a double-byte
  // character is returned whole.
  for (const C *p = path; *p != 0; p = Next(p)) last = p;
  return const_cast<C *>(last);
}

template <class C>
C *GetExtT(const C *path) {
  const C *dot = nullptr;
  // The scan starts at the name part, so in "dir.x\file" the folder's dot is ignored and the
  // result is null.
  for (const C *p = PointToNameT(path); *p != 0; p = Next(p))
    if (*p == '.') dot = p;
  return const_cast<C *>(dot);
}

template <class C>
void GetFilePathT(const C *path, C *out, size_t outSize) {
  if (outSize == 0) return;
  size_t length = static_cast<size_t>(PointToNameT(path) - path);
  if (length > outSize - 1) length = outSize - 1;
  // The folder part ends in a separator or a drive colon, both single characters, so
  // a cut can only happen inside an over-long path; cut it at a character boundary.
  size_t n = 0;
  // Only whole characters that end within length are copied; a double-byte character that would
  // straddle the cut is left out rather than split.
  for (const C *p = path; *p != 0;) {
    const C *next = Next(p);
    if (static_cast<size_t>(next - path) > length) break;
    n = static_cast<size_t>(next - path);
    p = next;
  }
  for (size_t i = 0; i < n; i++) out[i] = path[i];
  out[n] = 0;
}

// The position of the character with the given index, or null when the string is
// shorter.
template <class C>
C *CharAt(C *s, size_t index) {
  for (size_t i = 0; i < index; i++) {
    if (*s == 0) return nullptr;
    s = const_cast<C *>(Next(s));
  }
  // An index equal to the character count also gives null, since the terminator is no character.
  return *s != 0 ? s : nullptr;
}

template <class C>
size_t CharCount(const C *from, const C *to) {
  size_t count = 0;
  // Counts characters, not units, stopping at to or at the terminator, whichever comes first.
  for (const C *p = from; p < to && *p != 0; p = Next(p)) count++;
  return count;
}

template <class C>
void RemoveNameFromPathT(C *path) {
  C *name = PointToNameT(path);
  size_t chars = CharCount(path, const_cast<const C *>(name));
  C *second = CharAt(path, 1);
  // chars counts characters before the name part; "file" (0) and "\file" (1) keep everything up to
  // the name, and "C:file" (2) or "C:\file" (3) keep the drive root; longer folder parts, such as
  // "C:\dir\file" (7), lose their final separator.
  if (chars < 2 || (second != nullptr && IsSingle(second) && IsDriveDiv(*second) && chars < 4))
    *name = 0;
  else
    name[-1] = 0;  // The separator before the name part is a single character.
}

template <class C>
bool AddEndSlashT(C *path, size_t size) {
  size_t length = Length(path);
  if (length != 0) {
    const C *last = PointToLastCharT(path);
    // Only '\' counts as an ending here, so "dir/" still gets a '\' appended.
    if (IsSingle(last) && *last == '\\') return true;
  }
  // Two more units are needed: the separator and the terminator.
  if (length + 2 > size) return false;
  path[length] = '\\';
  path[length + 1] = 0;
  return true;
}

template <class C>
C *UnixSlashToDosT(C *src, C *dest, size_t destSize) {
  C *target = src;
  if (dest != nullptr && dest != src) {
    // The copy needs room for the terminator, so a source of exactly destSize units is refused.
    if (Length(src) >= destSize) {
      if (destSize != 0) dest[0] = 0;
      return dest;
    }
    size_t i = 0;
    do {
      dest[i] = src[i];
    } while (src[i++] != 0);
    target = dest;
  }
  // The walk follows src but writes target at the same offset, which holds because the copy is
  // unit for unit; stepping by Next leaves a trail byte equal to '/' untouched.
  for (const C *p = src; *p != 0; p = Next(p))
    if (*p == '/') target[p - src] = '\\';
  return target;
}

}  // namespace

char *PointToName(const char *path) { return PointToNameT(path); }
wchar *PointToNameW(const wchar *path) { return PointToNameT(path); }

char *PointToLastChar(const char *path) { return PointToLastCharT(path); }
wchar *PointToLastCharW(const wchar *path) { return PointToLastCharT(path); }

char *GetExt(const char *path) { return GetExtT(path); }
wchar *GetExtW(const wchar *path) { return GetExtT(path); }

bool CmpExt(const char *path, const char *ext) {
  const char *dot = GetExt(path);
  // The comparison starts after the dot, so ext is given without it.
  return dot != nullptr && StrIComp(dot + 1, ext) == 0;
}

bool IsWildcard(const char *path, const wchar *pathW) {
  static const wchar kWildW[] = {'*', '?', 0};
  // An empty wide name falls back to the narrow one.
  if (pathW != nullptr && pathW[0] != 0) return WcsPBrk(pathW, kWildW) != nullptr;
  return path != nullptr && StrPBrk(path, "*?") != nullptr;
}

void GetFilePath(const char *path, char *out, size_t outSize) { GetFilePathT(path, out, outSize); }
void GetFilePathW(const wchar *path, wchar *out, size_t outSize) {
  GetFilePathT(path, out, outSize);
}

void RemoveNameFromPath(char *path) { RemoveNameFromPathT(path); }
void RemoveNameFromPathW(wchar *path) { RemoveNameFromPathT(path); }

bool AddEndSlash(char *path, size_t size) { return AddEndSlashT(path, size); }
bool AddEndSlashW(wchar *path, size_t size) { return AddEndSlashT(path, size); }

bool IsDiskLetter(const char *path) {
  byte upper = UpperCaseChar(static_cast<byte>(path[0]));
  return upper >= 'A' && upper <= 'Z' && path[1] == ':';
}

void GetPathRoot(const char *path, char *out, size_t outSize) {
  if (outSize == 0) return;
  out[0] = 0;
  if (IsDiskLetter(path)) {
    // A buffer under four bytes leaves the root empty instead of cutting it.
    if (outSize >= 4) {
      out[0] = path[0];
      out[1] = ':';
      out[2] = '\\';
      out[3] = 0;
    }
    return;
  }
  if (path[0] != '\\' || path[1] != '\\') return;
  const char *shareStart = StrChrDbcs(path + 2, '\\');
  if (shareStart == nullptr) return;
  const char *shareEnd = StrChrDbcs(shareStart + 1, '\\');
  // With a share separator the root ends just after it, "\\server\share\"; without one the whole
  // path is taken.
  size_t length = shareEnd != nullptr ? static_cast<size_t>(shareEnd + 1 - path) : StrLen(path);
  if (length > outSize - 1) return;  // Never a cut root: an empty one says "none".
  MemCpy(out, path, length);
  out[length] = 0;
}

char *UnixSlashToDos(char *src, char *dest, size_t destSize) {
  return UnixSlashToDosT(src, dest, destSize);
}
wchar *UnixSlashToDosW(wchar *src, wchar *dest, size_t destSize) {
  return UnixSlashToDosT(src, dest, destSize);
}

int ParseVersionFileName(char *name, wchar *nameW, bool truncate) {
  int version = 0;
  char *semicolon = StrRChrDbcs(name, ';');
  if (semicolon != nullptr) {
    version = AToI(semicolon + 1);
    // Cutting at the ';' drops the version suffix from the narrow name even when no number
    // followed it.
    if (truncate) *semicolon = 0;
  }
  if (nameW != nullptr) {
    wchar *semicolonW = WcsRChr(nameW, ';');
    if (semicolonW != nullptr) {
      // The wide number is used only when the narrow one is 0, whether from no ';' or no digits.
      if (version == 0) version = WToI(semicolonW + 1);
      if (truncate) *semicolonW = 0;
    }
  }
  return version;
}
