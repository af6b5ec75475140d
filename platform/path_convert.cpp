// Safe local names from stored names, and usable names for the file system.
//
// ConvertPath works byte by byte on narrow names: every byte 0x5C or 0x2F counts as a
// separator, also the second byte of a double-byte character. The system, which reads
// the name by characters, sees only some of those separators and never one that the
// byte scan misses, so every component it sees is a component of the byte scan too or
// the union of several: a parent reference the system would follow is always found
// here. The only character-wise test is the drive prefix, where a double-byte first
// character before ':' is a drive to the system (the path type is decided on the
// second UTF-16 unit) but not to a byte scan.
#include "platform/path_convert.h"

#include "platform/path_chars.h"
#include "platform/path_names.h"
#include "platform/strings.h"

using path_chars::Length;

namespace {

// Units taken by the first character of s: a double-byte character under the
// multi-byte rule, or a surrogate pair.
size_t FirstCharUnits(const char *s) { return static_cast<size_t>(CharNextDbcs(s) - s); }
size_t FirstCharUnits(const wchar *s) {
  bool pair = s[0] >= 0xD800 && s[0] < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000;
  return pair ? 2 : s[0] != 0 ? 1 : 0;
}

// The position after the component ending at end and its separator.
template <class C>
const C *PastComponent(const C *end) {
  return *end != 0 ? end + 1 : end;
}

// The position just past the last parent reference of the name (the name itself when
// it has none).
template <class C>
const C *PastLastParentReference(const C *name) {
  const C *start = name;
  for (const C *p = name;;) {
    const C *end;
    if (IsParentReference(p, &end)) start = PastComponent(end);
    if (*end == 0) return start;
    p = end + 1;
  }
}

// The units of a drive prefix at s: "X:" where X is any one character.
template <class C>
size_t DrivePrefix(const C *s) {
  if (s[0] == 0) return 0;
  if (IsDriveDiv(s[1])) return 2;
  size_t units = FirstCharUnits(s);
  return units == 2 && IsDriveDiv(s[2]) ? 3 : 0;
}

// One round of stripping at the start: a drive, a "\\server\share\" prefix, leading
// separators with the dots between them, and a leading parent reference.
template <class C>
const C *StripPrefixes(const C *s) {
  s += DrivePrefix(s);
  if (s[0] == '\\' && s[1] == '\\') {
    const C *serverEnd = s + 2;
    while (*serverEnd != 0 && *serverEnd != '\\') serverEnd++;
    if (*serverEnd != 0) {
      const C *shareEnd = serverEnd + 1;
      while (*shareEnd != 0 && *shareEnd != '\\') shareEnd++;
      if (*shareEnd != 0) s = shareEnd + 1;
    }
  }
  // A run of dots without a separator after it stays: ".profile" is a name.
  for (const C *p = s; *p != 0 && (IsPathDiv(*p) || *p == '.'); p++)
    if (IsPathDiv(*p)) s = p + 1;
  const C *end;
  if (IsParentReference(s, &end)) s = PastComponent(end);
  return s;
}

template <class C>
const C *SafeStart(const C *name) {
  const C *start = PastLastParentReference(name);
  for (;;) {
    const C *s = StripPrefixes(start);
    if (s == start) return start;
    start = s;
  }
}

template <class C>
C *ConvertPathT(const C *name, C *out) {
  const C *start = SafeStart(name);
  C copy[kNameBufferSize];
  size_t length = Length(start);
  path_chars::CopyCut(copy, start, kNameBufferSize);
  if (length > kNameBufferSize - 1) {
    // The cut may have made a new last component ("dir\...x" cut to "dir\..."):
    // check the cut text again.
    size_t offset = static_cast<size_t>(SafeStart(copy) - copy);
    start += offset;
    if (offset != 0) path_chars::CopyCut(copy, copy + offset, kNameBufferSize);
  }
  if (out != nullptr) {
    size_t i = 0;
    do {
      out[i] = copy[i];
    } while (copy[i++] != 0);
  }
  return const_cast<C *>(start);
}

// The position of the first ':' at the third character or later, stepping by
// characters; null when there is none.
template <class C>
C *LateColon(C *name) {
  size_t index = 0;
  for (C *p = name; *p != 0; p = const_cast<C *>(path_chars::Next(p)), index++)
    if (index >= 2 && IsDriveDiv(*p) && path_chars::IsSingle(p)) return p;
  return nullptr;
}

bool IsForbidden(uint32 c, bool extended) {
  if (c == '?' || c == '*') return true;
  if (!extended) return false;
  return c < 32 || c == '<' || c == '>' || c == '|' || c == '"';
}

template <class C>
bool IsNameUsableT(const C *name) {
  if (name[0] == 0) return false;
  if (LateColon(name) != nullptr) return false;
  for (const C *p = name; *p != 0; p = path_chars::Next(p))
    if (IsForbidden(path_chars::Unit(*p), true)) return false;
  return true;
}

template <class C>
void MakeNameUsableT(C *name, bool extended) {
  size_t index = 0;
  for (C *p = name; *p != 0; p = const_cast<C *>(path_chars::Next(p)), index++) {
    if (!path_chars::IsSingle(p)) continue;  // A lead byte is never one of them.
    if (IsForbidden(path_chars::Unit(*p), extended) || (index >= 2 && IsDriveDiv(*p))) *p = '_';
  }
}

}  // namespace

char *ConvertPath(const char *name, char *out) { return ConvertPathT(name, out); }
wchar *ConvertPathW(const wchar *name, wchar *out) { return ConvertPathT(name, out); }

bool IsNameUsable(const char *name) { return IsNameUsableT(name); }
bool IsNameUsableW(const wchar *name) { return IsNameUsableT(name); }

void MakeNameUsable(char *name, bool extended) { MakeNameUsableT(name, extended); }
void MakeNameUsableW(wchar *name, bool extended) { MakeNameUsableT(name, extended); }
