// Character stepping shared by the path functions, so that one template serves the
// narrow (ANSI code page) and the wide (UTF-16) form of each of them.
//
// Narrow text steps by characters under the multi-byte rule (a lead byte takes the
// byte after it along, so a trail byte is never read as a separator or a dot); wide
// text steps by units. The separators, the dot, the colon, '*' and '?' are all below
// 0x40 and so can never be the second byte of a double-byte character.
#pragma once

#include "platform/strings.h"

namespace path_chars {

inline const char *Next(const char *p) { return CharNextDbcs(p); }
inline const wchar *Next(const wchar *p) { return *p != 0 ? p + 1 : p; }

// True when the character at p is a single unit (byte or UTF-16 unit).
inline bool IsSingle(const char *p) { return CharNextDbcs(p) <= p + 1; }
inline bool IsSingle(const wchar *) { return true; }

// The value of one unit: a byte (never negative) or a UTF-16 unit.
inline uint32 Unit(char c) { return static_cast<byte>(c); }
inline uint32 Unit(wchar c) { return c; }

template <class C>
size_t Length(const C *s) {
  const C *p = s;
  while (*p != 0) p++;
  return static_cast<size_t>(p - s);
}

// Copies src into dest of destSize units (at least 1), cut at a character boundary
// when it does not fit; always terminated. Returns the number of units copied.
template <class C>
size_t CopyCut(C *dest, const C *src, size_t destSize) {
  size_t n = 0;
  for (const C *p = src; *p != 0;) {
    const C *next = Next(p);
    size_t charUnits = static_cast<size_t>(next - p);
    if (n + charUnits > destSize - 1) break;
    for (size_t i = 0; i < charUnits; i++) dest[n + i] = p[i];
    n += charUnits;
    p = next;
  }
  dest[n] = 0;
  return n;
}

}  // namespace path_chars
