// Win32 backend of the locale-aware comparisons: CompareStringA with the user's
// locale, ignoring case, with the string sort (hyphens and apostrophes weigh like
// other signs). CompareStringA gives 1, 2 or 3 (0 when it fails); minus 2 that is
// negative, 0 or positive.
#include "platform/strings.h"

namespace {

constexpr DWORD kCompareFlags = NORM_IGNORECASE | SORT_STRINGSORT;

// The length of s, but at most n: a string shorter than n is compared up to its
// terminator, never beyond it.
int BoundedLength(const char *s, size_t n) {
  size_t length = 0;
  while (length < n && length < 0x7FFFFFFF && s[length] != 0) length++;
  return static_cast<int>(length);
}

}  // namespace

int StrIComp(const char *a, const char *b) {
  return CompareStringA(LOCALE_USER_DEFAULT, kCompareFlags, a, -1, b, -1) - 2;
}

int StrNIComp(const char *a, const char *b, size_t n) {
  return CompareStringA(LOCALE_USER_DEFAULT, kCompareFlags, a, BoundedLength(a, n), b,
                        BoundedLength(b, n)) - 2;
}
