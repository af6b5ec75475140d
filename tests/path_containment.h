// The promise of ConvertPath, checked on its result: a name that, created below the
// destination folder, stays below it. Used by the hostile-name tables and by the
// fuzz target (fuzz/convert_path_fuzz.cpp).
#pragma once

#include <stddef.h>

#include "platform/charset.h"

namespace path_containment {

inline bool IsSeparator(unsigned c) { return c == '\\' || c == '/'; }

// Units taken by the first character: a double-byte character under the multi-byte
// rule, or a surrogate pair.
inline size_t FirstCharUnits(const char *s) {
  return IsLeadByte(static_cast<unsigned char>(s[0])) && s[1] != 0 ? 2 : 1;
}
inline size_t FirstCharUnits(const char16_t *s) {
  return s[0] >= 0xD800 && s[0] < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000 ? 2 : 1;
}

inline unsigned Unit(char c) { return static_cast<unsigned char>(c); }
inline unsigned Unit(char16_t c) { return c; }

// Null when the name stays inside, else why it does not. The components are split at
// every byte '\' or '/', also a trail byte: a component the system sees made only of
// dots and blanks is made of single bytes, so it is one of these too.
template <class C>
const char *WhyItEscapes(const C *name) {
  size_t length = 0;
  while (name[length] != 0) length++;
  if (length > 1023) return "longer than 1023 characters";
  if (length == 0) return nullptr;
  if (IsSeparator(Unit(name[0]))) return "starts with a separator (root or network path)";
  if (Unit(name[1]) == ':') return "starts with a drive";
  if (FirstCharUnits(name) == 2 && Unit(name[2]) == ':')
    return "starts with a drive whose letter is a double-byte character";
  size_t dots = 0;
  bool onlyDots = true;
  for (size_t i = 0;; i++) {
    unsigned c = Unit(name[i]);
    if (c == 0 || IsSeparator(c)) {
      if (onlyDots && dots >= 2) return "holds a parent reference (dots and blanks only)";
      if (c == 0) return nullptr;
      dots = 0;
      onlyDots = true;
    } else if (c == '.') {
      dots++;
    } else if (c != ' ') {
      onlyDots = false;
    }
  }
}

}  // namespace path_containment
