// Volume names. The byte-wise steps count digits and dots, which are never the second
// byte of a double-byte character; the extension is found by characters (GetExt).
#include "platform/volume_names.h"

#include "platform/path_names.h"
#include "platform/strings.h"

namespace {

// Room for the longest name plus ".zox" and one inserted digit.
constexpr size_t kWorkSize = kNameBufferSize + 8;

// Adds 1 to the byte at p; false when it would wrap to the terminator.
bool CountUp(char *p) {
  if (static_cast<byte>(*p) == 0xFF) return false;
  (*p)++;
  return true;
}

// New numbering: the volume number counts up, carrying into a new leading '1'.
bool NextNewNumbering(char *name) {
  char *p = GetVolNumPart(name);
  if (!IsDigit(*p)) return *p != 0 && CountUp(p);  // "setup.zox" -> "tetup.zox"
  for (;;) {
    if (*p != '9') return CountUp(p);
    *p = '0';
    if (p == name || !IsDigit(p[-1])) {
      MemMove(p + 1, p, StrLen(p) + 1);
      *p = '1';
      return true;
    }
    p--;
  }
}

// Old numbering: the extension counts, ".zox" -> ".z00", ".z09" -> ".z10",
// ".a99" -> ".b00", ".999" -> ".A00".
bool NextOldNumbering(char *ext) {
  // ext[1] exists: a bare '.' has become ".zox" already.
  if (!IsDigit(ext[2]) || !IsDigit(ext[3])) {
    StrCpy(ext + 2, "00");
    return true;
  }
  for (char *q = ext + 3;; q--) {
    if (!CountUp(q)) return false;
    if (*q != '9' + 1) return true;
    if (q - 1 == ext) {
      *q = 'A';
      return true;
    }
    *q = '0';
  }
}

}  // namespace

char *GetVolNumPart(const char *name) {
  const char *q = name + StrLen(name) - 1;
  while (q >= name && !IsDigit(*q)) q--;
  if (q < name) return const_cast<char *>(name);
  const char *last = q;
  while (q >= name && IsDigit(*q)) q--;
  // q is the character before the last group of digits. Going back from it, a '.' or
  // the start of the name keeps the last group; an earlier digit wins when it lies
  // after the first '.' of the name part.
  for (; q >= name; q--) {
    if (*q == '.') break;
    if (IsDigit(*q)) {
      const char *firstDot = StrChr(PointToName(name), '.');
      if (firstDot != nullptr && q > firstDot) return const_cast<char *>(q);
      break;
    }
  }
  return const_cast<char *>(last);
}

bool NextVolumeName(char *name, size_t size, bool oldNumbering) {
  char work[kWorkSize];
  size_t length = StrLen(name);
  if (length >= kNameBufferSize) return false;
  MemCpy(work, name, length + 1);
  char *ext = GetExt(work);
  if (ext == nullptr) {
    StrCat(work, ".zox");
    ext = GetExt(work);
  } else if (ext[1] == 0 || StrIComp(ext + 1, "exe") == 0 || StrIComp(ext + 1, "sfx") == 0) {
    StrCpy(ext + 1, "zox");
  }
  bool counted = oldNumbering ? NextOldNumbering(ext) : NextNewNumbering(work);
  size_t newLength = StrLen(work);
  if (!counted || newLength + 1 > size || newLength >= kNameBufferSize) return false;
  MemCpy(name, work, newLength + 1);
  return true;
}
