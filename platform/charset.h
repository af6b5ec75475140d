// Conversions between the OEM, ANSI, UTF-16 and UTF-8 forms of text, and the
// multi-byte (double-byte) character rule of the ANSI code page.
//
// On Windows the ANSI and OEM code pages are the system's. On the host the ANSI code
// page is UTF-8 and the OEM code page is code page 437 (see platform/posix/charset.cpp).
#pragma once

#include "platform/system_types.h"

// Built once at program start (InitLeadByteTable) from the ANSI code page.
struct LeadByteTable {
  bool isLeadByte[256];
  bool isMultiByte;
};
extern LeadByteTable leadByteTable;
void InitLeadByteTable();
// True when the byte starts a two-byte character under the multi-byte rule.
inline bool IsLeadByte(byte b) { return leadByteTable.isMultiByte && leadByteTable.isLeadByte[b]; }

// The size of the name and path buffers of the program.
constexpr size_t kNameBufferSize = 1024;

// OEM to ANSI; dest may be src (in place) and holds destSize bytes. On Windows the
// result is as long as the source; on the host an OEM character may take up to three
// UTF-8 bytes, so the result is cut after the last whole character that fits.
void OemToAnsi(const char *src, char *dest, size_t destSize = kNameBufferSize);
// ANSI to OEM; dest may be src. The result is never longer than the source.
void AnsiToOem(const char *src, char *dest);
// OEM to ANSI into one static 1024-byte buffer, overwritten by the next call.
const char *OemToAnsiStatic(const char *src);
byte ToUpperOem(byte c);
// UTF-16 to ANSI; size is dest's size in bytes. True on success. On failure dest
// holds what fitted, terminated (when size is not 0).
bool WideToChar(const wchar *src, char *dest, size_t size);
// ANSI to UTF-16; size is dest's size in units. True on success. On failure dest
// holds what fitted, terminated (when size is not 0).
bool CharToWide(const char *src, wchar *dest, size_t size);
// Each unit as two bytes, low first; at most n units, stopping after the terminator.
void WideToRaw(const wchar *src, byte *dest, size_t n);
// Each byte pair, low first, as one unit; at most n units, stopping after a zero unit.
void RawToWide(const byte *src, wchar *dest, size_t n);
// Strict-enough UTF-8 decoding that stops quietly at the first invalid or truncated
// sequence; destSize counts units including the terminator.
void Utf8ToWide(const char *src, wchar *dest, size_t destSize);
