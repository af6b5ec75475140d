// Win32 backend of the code-page conversions and the lead-byte table: the system's
// ANSI (CP_ACP) and OEM code pages.
#include "platform/charset.h"

#include "platform/strings.h"

void InitLeadByteTable() {
  for (int b = 0; b < 256; b++)
    leadByteTable.isLeadByte[b] = IsDBCSLeadByte(static_cast<BYTE>(b)) != FALSE;
  CPINFO info;
  leadByteTable.isMultiByte = GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
}

// OemToCharA keeps the length, so the whole string fits whenever the source does; a
// longer source is cut to the destination.
void OemToAnsi(const char *src, char *dest, size_t destSize) {
  if (destSize == 0) return;
  size_t length = StrLen(src);
  if (length < destSize) {
    OemToCharA(src, dest);
    return;
  }
  OemToCharBuffA(src, dest, static_cast<DWORD>(destSize - 1));
  dest[destSize - 1] = 0;
}

void AnsiToOem(const char *src, char *dest) { CharToOemA(src, dest); }

byte ToUpperOem(byte c) {
  char oem = static_cast<char>(c);
  char ansi = 0;
  OemToCharBuffA(&oem, &ansi, 1);
  // With the high word of the pointer 0, CharUpperA converts the one character in its
  // low byte and returns it the same way.
  ULONG_PTR single = static_cast<byte>(ansi);
  LPSTR upper = CharUpperA(reinterpret_cast<LPSTR>(single));
  char upperAnsi = static_cast<char>(reinterpret_cast<ULONG_PTR>(upper));
  char result = 0;
  CharToOemBuffA(&upperAnsi, &result, 1);
  return static_cast<byte>(result);
}

namespace {

int ClampSize(size_t size) { return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size); }

}  // namespace

// A destination that is too small leaves the system's partial result without a
// terminator; it is terminated here so that no caller reads past the buffer.
bool WideToChar(const wchar *src, char *dest, size_t size) {
  if (WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(src), -1, dest, ClampSize(size),
                          nullptr, nullptr) != 0)
    return true;
  if (size != 0) dest[size - 1] = 0;
  return false;
}

bool CharToWide(const char *src, wchar *dest, size_t size) {
  if (MultiByteToWideChar(CP_ACP, 0, src, -1, reinterpret_cast<LPWSTR>(dest), ClampSize(size)) != 0)
    return true;
  if (size != 0) dest[size - 1] = 0;
  return false;
}
