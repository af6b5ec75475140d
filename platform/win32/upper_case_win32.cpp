// Win32 backend of UpperCaseChar: CharUpperA on a single character, which it takes
// when the pointer argument has a zero high word.
#include "platform/upper_case.h"

byte UpperCaseChar(byte c) {
  if (c == 0) return 0;
  LPSTR single = reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(c));
  UINT_PTR upper = reinterpret_cast<UINT_PTR>(CharUpperA(single));
  return static_cast<byte>(upper & 0xFF);
}
