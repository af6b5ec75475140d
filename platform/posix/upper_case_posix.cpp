// Host backend of UpperCaseChar: ASCII letters only (narrow text is UTF-8 here, and a
// byte of a multi-byte sequence has no case of its own).
#include "platform/upper_case.h"

byte UpperCaseChar(byte c) { return c >= 'a' && c <= 'z' ? static_cast<byte>(c - 0x20) : c; }
