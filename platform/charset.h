// Conversions between the OEM, ANSI, UTF-16 and UTF-8 forms of text, and the
// multi-byte (double-byte) character rule of the ANSI code page.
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

void OemToAnsi(const char *src, char *dest);
void AnsiToOem(const char *src, char *dest);
// OEM to ANSI into one static 1024-byte buffer, overwritten by the next call.
const char *OemToAnsiStatic(const char *src);
byte ToUpperOem(byte c);
// UTF-16 to ANSI; size is dest's size in bytes. True on success.
bool WideToChar(const wchar *src, char *dest, size_t size);
// ANSI to UTF-16; size is dest's size in units. True on success.
bool CharToWide(const char *src, wchar *dest, size_t size);
// Each unit as two bytes, low first; at most n units, stopping after the terminator.
void WideToRaw(const wchar *src, byte *dest, size_t n);
// Each byte pair, low first, as one unit; at most n units, stopping after a zero unit.
void RawToWide(const byte *src, wchar *dest, size_t n);
// Strict-enough UTF-8 decoding that stops quietly at the first invalid or truncated
// sequence; destSize counts units including the terminator.
void Utf8ToWide(const char *src, wchar *dest, size_t destSize);
