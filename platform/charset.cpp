// The conversions that need no system call: UTF-8 to UTF-16, the raw byte forms of
// UTF-16, and the static buffer of OemToAnsiStatic. The others are in the backends
// (platform/*/charset.cpp).
#include "platform/charset.h"

LeadByteTable leadByteTable;

const char *OemToAnsiStatic(const char *src) {
  static char buffer[kNameBufferSize];
  OemToAnsi(src, buffer, sizeof(buffer));
  return buffer;
}

void WideToRaw(const wchar *src, byte *dest, size_t n) {
  for (size_t i = 0; i < n; i++) {
    dest[2 * i] = static_cast<byte>(src[i]);
    dest[2 * i + 1] = static_cast<byte>(src[i] >> 8);
    if (src[i] == 0) break;
  }
}

void RawToWide(const byte *src, wchar *dest, size_t n) {
  for (size_t i = 0; i < n; i++) {
    dest[i] = static_cast<wchar>(src[2 * i] | (src[2 * i + 1] << 8));
    if (dest[i] == 0) break;
  }
}

namespace {

bool IsContinuation(byte b) { return (b & 0xC0) == 0x80; }

// Decodes the sequence at *src into *codePoint and moves *src past it; false for a
// stray continuation byte, a lead byte of 11111xxx or a missing continuation byte
// (the terminator is never a continuation, so decoding never passes it). Overlong
// forms and encoded surrogates decode to the value their bits give.
bool DecodeUtf8(const byte **src, uint32 *codePoint) {
  const byte *s = *src;
  uint32 b = s[0];
  int continuations;
  uint32 value;
  if (b < 0x80) {
    continuations = 0;
    value = b;
  } else if ((b >> 5) == 6) {
    continuations = 1;
    value = b & 0x1F;
  } else if ((b >> 4) == 14) {
    continuations = 2;
    value = b & 0x0F;
  } else if ((b >> 3) == 30) {
    continuations = 3;
    value = b & 0x07;
  } else {
    return false;
  }
  for (int i = 1; i <= continuations; i++) {
    if (!IsContinuation(s[i])) return false;
    value = (value << 6) | (s[i] & 0x3F);
  }
  *src = s + 1 + continuations;
  *codePoint = value;
  return true;
}

}  // namespace

void Utf8ToWide(const char *src, wchar *dest, size_t destSize) {
  if (destSize == 0) return;
  const byte *s = reinterpret_cast<const byte *>(src);
  size_t room = destSize - 1;
  size_t out = 0;
  while (*s != 0) {
    uint32 cp;
    if (!DecodeUtf8(&s, &cp)) break;
    if (cp > 0xFFFF) {
      if (cp > 0x10FFFF || room - out < 2) break;
      dest[out++] = static_cast<wchar>(0xD800 + ((cp - 0x10000) >> 10));
      dest[out++] = static_cast<wchar>(0xDC00 + (cp & 0x3FF));
    } else {
      if (room - out < 1) break;
      dest[out++] = static_cast<wchar>(cp);
    }
  }
  dest[out] = 0;
}
