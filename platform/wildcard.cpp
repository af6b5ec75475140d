// Wildcard matching and mask selection.
#include "platform/wildcard.h"

#include "platform/path_names.h"
#include "platform/strings.h"
#include "platform/upper_case.h"

namespace {

bool SameChar(char a, char b) {
  return UpperCaseChar(static_cast<byte>(a)) == UpperCaseChar(static_cast<byte>(b));
}

// true when s begins with prefix, ignoring case (s is never read past its terminator).
bool BeginsWith(const char *s, const char *prefix) {
  size_t length = StrLen(prefix);
  return StrLen(s) >= length && StrNIComp(s, prefix, length) == 0;
}

// The special forms of a '*' followed by a '.': decided from the dots of the name
// alone. Returns true and sets *result when one applies.
bool MatchStarDot(const char *rest, const char *name, bool *result) {
  if (StrCmp(rest, ".*") == 0) {
    *result = true;
    return true;
  }
  const char *dot = StrChr(name, '.');
  if (StrCmp(rest, ".") == 0) {
    *result = dot == nullptr || dot[1] == 0;
    return true;
  }
  if (dot != nullptr && StrPBrk(rest + 1, "*?") == nullptr && StrChr(dot + 1, '.') == nullptr) {
    *result = StrIComp(dot + 1, rest + 1) == 0;
    return true;
  }
  return false;
}

}  // namespace

bool MatchWildcard(const char *wildcard, const char *name) {
  for (;;) {
    char c = *wildcard++;
    char d = *name;
    if (c == 0) return d == 0;
    if (c == '*') {
      if (*wildcard == 0) return true;
      bool result;
      if (*wildcard == '.' && MatchStarDot(wildcard, name, &result)) return result;
      for (const char *from = name; *from != 0; from++)
        if (MatchWildcard(wildcard, from)) return true;
      return false;
    }
    if (c == '?') {
      if (d == 0) return false;
      name++;
      continue;
    }
    if (d != 0 && SameChar(c, d)) {
      name++;
      continue;
    }
    if (c == '.' && d == 0) return MatchWildcard(wildcard, name);
    return false;
  }
}

bool CmpName(const char *mask, const char *name) {
  size_t maskLength = StrLen(mask);
  if (BeginsWith(name, mask) &&
      (name[maskLength] == 0 || IsPathDiv(name[maskLength])))
    return true;  // The mask names a folder: everything in it is selected.

  char maskPath[kNameBufferSize];
  char namePath[kNameBufferSize];
  GetFilePath(mask, maskPath, sizeof(maskPath));
  GetFilePath(name, namePath, sizeof(namePath));
  if (StrIComp(mask, namePath) == 0) return true;
  if (IsWildcard(maskPath, nullptr)) return MatchWildcard(mask, name);
  if (IsWildcard(mask, nullptr)) {
    if (maskPath[0] != 0 && !BeginsWith(namePath, maskPath)) return false;
  } else if (StrIComp(maskPath, namePath) != 0) {
    return false;
  }
  const char *namePart = PointToName(name);
  if (BeginsWith(namePart, "__zox_")) return false;
  return MatchWildcard(PointToName(mask), namePart);
}
