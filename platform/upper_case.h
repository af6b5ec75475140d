// The system's upper-casing of one character of the ANSI code page, as the wildcard
// matcher and the drive-letter test use it.
#pragma once

#include "platform/system_types.h"

// CharUpperA of the single character on Windows. On the host, where narrow text is
// UTF-8, only the ASCII letters change: a byte of 0x80 or above is part of a
// multi-byte sequence and stays as it is.
byte UpperCaseChar(byte c);
