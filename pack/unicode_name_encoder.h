// The name field of a file header with a Unicode name (flag 0x0200), in either of
// the two forms the reader knows.
#pragma once

#include <string>

#include "pack/header_builder.h"

enum class UnicodeNameForm {
  kShortest,  // whichever of the two forms is smaller
  kUtf8,      // the whole field is UTF-8, without a NUL
  kRelative,  // the OEM name, a NUL, then the UTF-16 name coded relative to it
};

// The relative coding of wide against oem (the bytes after the NUL): runs that
// match the OEM bytes, or match them shifted by a constant under one common high
// byte, are copied; other units cost one or two bytes.
Bytes EncodeRelativeName(const std::string &oem, const std::u16string &wide);

// wide as UTF-8 (surrogate pairs joined into one four-byte sequence).
std::string WideToUtf8(const std::u16string &wide);

Bytes MakeUnicodeNameField(const std::string &oem, const std::u16string &wide, UnicodeNameForm form);
