// Host backend of the code-page conversions and the lead-byte table.
//
// The host's ANSI code page is UTF-8: narrow names are the bytes the file system
// takes. Wide to ANSI and back are UTF-16 to UTF-8 and back. So that any byte name
// found on disk survives the trip to UTF-16 and back, a byte that does not start a
// valid UTF-8 sequence becomes the lone surrogate U+DC00 + byte, and such a lone
// surrogate becomes the byte again; any other lone surrogate becomes U+FFFD.
//
// The multi-byte rule is off: no byte of a UTF-8 sequence but its first is below
// 0x80, so stepping by bytes never takes part of a character for a separator or a dot.
//
// The host's OEM code page is code page 437, the OEM code page of the systems that
// made most archives; it maps all 256 byte values, so OEM names survive OEM to ANSI to
// OEM unchanged. An ANSI character without a place in it becomes '?'.
#include "platform/charset.h"

namespace {

// Unicode of the OEM bytes 0x80 to 0xFF; bytes below 0x80 are ASCII.
const uint16 kOemHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

uint32 OemToUnicode(byte c) { return c < 0x80 ? c : kOemHighHalf[c - 0x80]; }

// The OEM byte of a code point, or '?' when code page 437 has none.
byte UnicodeToOem(uint32 cp) {
  if (cp < 0x80) return static_cast<byte>(cp);
  for (int i = 0; i < 128; i++)
    if (kOemHighHalf[i] == cp) return static_cast<byte>(0x80 + i);
  return '?';
}

// Length of the UTF-8 form of a code point (below 0x110000).
size_t Utf8Length(uint32 cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

char *PutUtf8(char *out, uint32 cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

bool InRange(byte b, byte low, byte high) { return b >= low && b <= high; }

// Decodes one well-formed UTF-8 sequence (no overlong forms, no surrogates, nothing
// above U+10FFFF) and moves s past it. A byte that starts no such sequence is taken
// alone and gives U+DC00 + byte.
uint32 NextUtf8(const byte *&s) {
  byte b = s[0];
  if (b < 0x80) {
    s++;
    return b;
  }
  int extra = 0;
  byte low = 0x80, high = 0xBF;  // range of the first continuation byte
  if (InRange(b, 0xC2, 0xDF)) {
    extra = 1;
  } else if (InRange(b, 0xE0, 0xEF)) {
    extra = 2;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (InRange(b, 0xF0, 0xF4)) {
    extra = 3;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  }
  bool valid = extra != 0 && InRange(s[1], low, high);
  for (int i = 2; valid && i <= extra; i++) valid = InRange(s[i], 0x80, 0xBF);
  if (!valid) {
    s++;
    return 0xDC00 + b;
  }
  uint32 cp = b & (0x3F >> extra);
  for (int i = 1; i <= extra; i++) cp = (cp << 6) | (s[i] & 0x3F);
  s += 1 + extra;
  return cp;
}

uint32 ToUpperUnicode(uint32 c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  return c;
}

}  // namespace

void InitLeadByteTable() {
  for (bool &lead : leadByteTable.isLeadByte) lead = false;
  leadByteTable.isMultiByte = false;
}

// Works from the end so that dest may be src: every character's result lies at or
// after the character itself.
void OemToAnsi(const char *src, char *dest, size_t destSize) {
  if (destSize == 0) return;
  const byte *s = reinterpret_cast<const byte *>(src);
  size_t count = 0, length = 0;
  while (s[count] != 0) {
    size_t next = Utf8Length(OemToUnicode(s[count]));
    if (length + next > destSize - 1) break;
    length += next;
    count++;
  }
  char *out = dest + length;
  *out = 0;
  while (count != 0) {
    count--;
    uint32 cp = OemToUnicode(s[count]);
    out -= Utf8Length(cp);
    PutUtf8(out, cp);
  }
}

void AnsiToOem(const char *src, char *dest) {
  const byte *s = reinterpret_cast<const byte *>(src);
  while (*s != 0) {
    uint32 cp = NextUtf8(s);
    *dest++ = static_cast<char>(cp >= 0xDC80 && cp <= 0xDCFF ? '?' : UnicodeToOem(cp));
  }
  *dest = 0;
}

byte ToUpperOem(byte c) {
  if (c == 0) return 0;
  byte upper = UnicodeToOem(ToUpperUnicode(OemToUnicode(c)));
  return upper != '?' ? upper : c;
}

bool WideToChar(const wchar *src, char *dest, size_t size) {
  if (size == 0) return false;
  size_t length = 0;
  for (size_t i = 0; src[i] != 0; i++) {
    uint32 cp = src[i];
    bool isByte = false;
    if (cp >= 0xD800 && cp <= 0xDBFF && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      i++;
    } else if (cp >= 0xDC80 && cp <= 0xDCFF) {
      isByte = true;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    size_t needed = isByte ? 1 : Utf8Length(cp);
    if (length + needed > size - 1) {
      dest[length] = 0;
      return false;
    }
    if (isByte)
      dest[length] = static_cast<char>(cp - 0xDC00);
    else
      PutUtf8(dest + length, cp);
    length += needed;
  }
  dest[length] = 0;
  return true;
}

bool CharToWide(const char *src, wchar *dest, size_t size) {
  if (size == 0) return false;
  const byte *s = reinterpret_cast<const byte *>(src);
  size_t length = 0;
  while (*s != 0) {
    uint32 cp = NextUtf8(s);
    size_t needed = cp > 0xFFFF ? 2 : 1;
    if (length + needed > size - 1) {
      dest[length] = 0;
      return false;
    }
    if (cp > 0xFFFF) {
      dest[length++] = static_cast<wchar>(0xD800 + ((cp - 0x10000) >> 10));
      dest[length++] = static_cast<wchar>(0xDC00 + (cp & 0x3FF));
    } else {
      dest[length++] = static_cast<wchar>(cp);
    }
  }
  dest[length] = 0;
  return true;
}
