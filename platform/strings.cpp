// The program's own string and memory functions (it has no C runtime). Narrow text is
// handled byte by byte unless a function says it steps by characters; the locale-aware
// comparisons are in the backends (platform/*/string_compare.cpp).
//
// This file is built with -fno-tree-loop-distribute-patterns in the module, so the
// compiler does not turn these loops back into calls of memcpy or memset.
#include "platform/strings.h"

#include <stdarg.h>

#include "platform/charset.h"
#include "platform/format.h"

namespace {

// A machine word read or written at any alignment. MemCpy and MemSet move words
// while at least one whole word is left and bytes after that.
typedef size_t __attribute__((may_alias, aligned(1))) UnalignedWord;

}  // namespace

size_t StrLen(const char *s) {
  const char *p = s;
  while (*p != 0) p++;
  return static_cast<size_t>(p - s);
}

char *StrCpy(char *dest, const char *src) {
  char *d = dest;
  while ((*d++ = *src++) != 0) {
  }
  return dest;
}

char *StrCat(char *dest, const char *src) {
  StrCpy(dest + StrLen(dest), src);
  return dest;
}

char *StrNCpy(char *dest, const char *src, size_t n) {
  for (size_t i = 0; i < n; i++) {
    dest[i] = src[i];
    if (src[i] == 0) break;
  }
  return dest;
}

char *StrChr(const char *s, int c) {
  char ch = static_cast<char>(c);
  if (ch == 0) return nullptr;
  for (; *s != 0; s++)
    if (*s == ch) return const_cast<char *>(s);
  return nullptr;
}

char *StrRChr(const char *s, int c) {
  char ch = static_cast<char>(c);
  const char *found = nullptr;
  if (ch == 0) return nullptr;
  for (; *s != 0; s++)
    if (*s == ch) found = s;
  return const_cast<char *>(found);
}

char *StrPBrk(const char *s, const char *set) {
  for (; *s != 0; s++)
    for (const char *t = set; *t != 0; t++)
      if (*s == *t) return const_cast<char *>(s);
  return nullptr;
}

int StrCmp(const char *a, const char *b) {
  for (;; a++, b++) {
    if (*a != *b) return -1;
    if (*a == 0) return 0;
  }
}

int StrNCmp(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (a[i] != b[i]) return -1;
    if (a[i] == 0) return 0;
  }
  return 0;
}

int MemCmp(const void *a, const void *b, size_t n) {
  const byte *x = static_cast<const byte *>(a);
  const byte *y = static_cast<const byte *>(b);
  for (size_t i = 0; i < n; i++)
    if (x[i] != y[i]) return -1;
  return 0;
}

void *MemSet(void *dest, int value, size_t n) {
  byte *d = static_cast<byte *>(dest);
  byte b = static_cast<byte>(value);
  size_t word = b * (static_cast<size_t>(-1) / 0xFF);  // b in every byte of the word
  for (; n >= sizeof(size_t); n -= sizeof(size_t), d += sizeof(size_t))
    *reinterpret_cast<UnalignedWord *>(d) = word;
  for (; n != 0; n--) *d++ = b;
  return dest;
}

void *MemCpy(void *dest, const void *src, size_t n) {
  byte *d = static_cast<byte *>(dest);
  const byte *s = static_cast<const byte *>(src);
  for (; n >= sizeof(size_t); n -= sizeof(size_t), d += sizeof(size_t), s += sizeof(size_t))
    *reinterpret_cast<UnalignedWord *>(d) = *reinterpret_cast<const UnalignedWord *>(s);
  for (; n != 0; n--) *d++ = *s++;
  return dest;
}

// Forward when the source lies above the destination (each byte is read before the
// copy reaches it), backward otherwise.
void *MemMove(void *dest, const void *src, size_t n) {
  byte *d = static_cast<byte *>(dest);
  const byte *s = static_cast<const byte *>(src);
  if (s > d) {
    for (size_t i = 0; i < n; i++) d[i] = s[i];
  } else {
    while (n != 0) {
      n--;
      d[n] = s[n];
    }
  }
  return dest;
}

int SPrintf(char *dest, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int length = FormatTextV(dest, kMaxFormattedText, format, args);
  va_end(args);
  return length;
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

int AToI(const char *s) {
  uint32 value = 0;
  for (; IsDigit(*s); s++) value = value * 10 + static_cast<uint32>(*s - '0');
  return static_cast<int>(value);
}

size_t WcsLen(const wchar *s) {
  const wchar *p = s;
  while (*p != 0) p++;
  return static_cast<size_t>(p - s);
}

wchar *WcsCpy(wchar *dest, const wchar *src) {
  wchar *d = dest;
  while ((*d++ = *src++) != 0) {
  }
  return dest;
}

wchar *WcsCat(wchar *dest, const wchar *src) {
  WcsCpy(dest + WcsLen(dest), src);
  return dest;
}

wchar *WcsNCpy(wchar *dest, const wchar *src, size_t n) {
  for (size_t i = 0; i < n; i++) {
    dest[i] = src[i];
    if (src[i] == 0) break;
  }
  return dest;
}

wchar *WcsChr(const wchar *s, wchar c) {
  if (c == 0) return nullptr;
  for (; *s != 0; s++)
    if (*s == c) return const_cast<wchar *>(s);
  return nullptr;
}

wchar *WcsRChr(const wchar *s, wchar c) {
  const wchar *found = nullptr;
  if (c == 0) return nullptr;
  for (; *s != 0; s++)
    if (*s == c) found = s;
  return const_cast<wchar *>(found);
}

wchar *WcsPBrk(const wchar *s, const wchar *set) {
  for (; *s != 0; s++)
    for (const wchar *t = set; *t != 0; t++)
      if (*s == *t) return const_cast<wchar *>(s);
  return nullptr;
}

int WToI(const wchar *s) {
  uint32 value = 0;
  for (; *s >= '0' && *s <= '9'; s++) value = value * 10 + static_cast<uint32>(*s - '0');
  return static_cast<int>(value);
}

// A lead byte directly before the terminator counts as a one-byte character, and the
// terminator itself is not passed.
char *CharNextDbcs(const char *p) {
  if (*p == 0) return const_cast<char *>(p);
  if (IsLeadByte(static_cast<byte>(*p)) && p[1] != 0) return const_cast<char *>(p + 2);
  return const_cast<char *>(p + 1);
}

char *StrChrDbcs(const char *s, int c) {
  char ch = static_cast<char>(c);
  if (ch == 0) return nullptr;
  for (const char *p = s; *p != 0;) {
    const char *next = CharNextDbcs(p);
    if (next == p + 1 && *p == ch) return const_cast<char *>(p);
    p = next;
  }
  return nullptr;
}

char *StrRChrDbcs(const char *s, int c) {
  char ch = static_cast<char>(c);
  const char *found = nullptr;
  if (ch == 0) return nullptr;
  for (const char *p = s; *p != 0;) {
    const char *next = CharNextDbcs(p);
    if (next == p + 1 && *p == ch) found = p;
    p = next;
  }
  return const_cast<char *>(found);
}

const char *NullToEmpty(const char *s) { return s != nullptr ? s : ""; }

const wchar *NullToEmpty(const wchar *s) { return s != nullptr ? s : u""; }
