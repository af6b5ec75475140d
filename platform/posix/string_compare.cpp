// Host backend of the comparisons that ignore case. Narrow text on the host is UTF-8
// (see platform/posix/charset.cpp), so the strings are compared by code point after
// folding the letters of Latin-1, Latin Extended-A, Greek and Cyrillic to lower case;
// there is no locale-dependent collation. A byte that does not start a valid sequence
// stands for itself (as U+DC00 + byte), so different bytes never compare equal.
#include "platform/strings.h"

namespace {

// The next code point of s (at most end - s bytes are looked at); advances s.
uint32 NextCodePoint(const byte *&s, const byte *end) {
  uint32 b = *s++;
  int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : 0;
  if (b < 0x80) return b;
  if (extra == 0 || end - s < extra) return 0xDC00 + b;
  uint32 cp = b & (0x3F >> extra);
  for (int i = 0; i < extra; i++) {
    if ((s[i] & 0xC0) != 0x80) return 0xDC00 + b;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  s += extra;
  return cp;
}

uint32 FoldCase(uint32 c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    bool upperIsOdd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c & 1) == (upperIsOdd ? 1u : 0u) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

int CompareFolded(const byte *a, const byte *aEnd, const byte *b, const byte *bEnd) {
  while (a < aEnd && b < bEnd) {
    uint32 x = FoldCase(NextCodePoint(a, aEnd));
    uint32 y = FoldCase(NextCodePoint(b, bEnd));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a < aEnd) return 1;
  if (b < bEnd) return -1;
  return 0;
}

size_t BoundedLength(const char *s, size_t n) {
  size_t length = 0;
  while (length < n && s[length] != 0) length++;
  return length;
}

}  // namespace

int StrIComp(const char *a, const char *b) {
  const byte *x = reinterpret_cast<const byte *>(a);
  const byte *y = reinterpret_cast<const byte *>(b);
  return CompareFolded(x, x + StrLen(a), y, y + StrLen(b));
}

int StrNIComp(const char *a, const char *b, size_t n) {
  const byte *x = reinterpret_cast<const byte *>(a);
  const byte *y = reinterpret_cast<const byte *>(b);
  return CompareFolded(x, x + BoundedLength(a, n), y, y + BoundedLength(b, n));
}
