// Fuzz target: ConvertPath and ConvertPathW (platform/path_convert.h), the wall between
// a stored name and the user's disk. Whatever the name, the result must stay below the
// destination (tests/path_containment.h): no root, no drive, no network prefix, no
// parent reference, at most 1023 characters. Also: the result is a suffix of the name
// when the name fits, converting it again changes nothing, converting in place gives
// the same, and MakeNameUsable makes any non-empty result usable.
//
// Input: byte 0 holds flags, the rest is the name.
//   bit 0: the ANSI code page has double-byte characters (Shift-JIS lead bytes)
//   bit 1: the name is UTF-16 (little-endian pairs) for ConvertPathW
#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "path_containment.h"
#include "platform/charset.h"
#include "platform/path_convert.h"

namespace {

// One name for both forms, so that one template checks both.
char *Convert(const char *name, char *out) { return ConvertPath(name, out); }
wchar *Convert(const wchar *name, wchar *out) { return ConvertPathW(name, out); }
void MakeUsable(char *name) { MakeNameUsable(name, true); }
void MakeUsable(wchar *name) { MakeNameUsableW(name, true); }
bool IsUsable(const char *name) { return IsNameUsable(name); }
bool IsUsable(const wchar *name) { return IsNameUsableW(name); }

[[noreturn]] void Fail(const char *what, const char *why) {
  std::fprintf(stderr, "convert_path_fuzz: %s: %s\n", what, why);
  std::abort();
}

template <class C>
void Check(const std::basic_string<C> &name, const char *form) {
  C out[kNameBufferSize];
  const C *start = Convert(name.c_str(), out);
  if (start < name.c_str() || start > name.c_str() + name.size())
    Fail(form, "the position is outside the name");
  const char *why = path_containment::WhyItEscapes(out);
  if (why != nullptr) Fail(form, why);
  std::basic_string<C> result(out);
  if (name.size() <= 1023 && result != std::basic_string<C>(start))
    Fail(form, "the copy differs from the text at the position");

  C again[kNameBufferSize];
  Convert(out, again);
  if (result != again) Fail(form, "converting the result again changed it");

  C inPlace[kNameBufferSize];
  if (name.size() <= 1023) {
    std::char_traits<C>::copy(inPlace, name.c_str(), name.size() + 1);
    Convert(inPlace, inPlace);
    if (result != inPlace) Fail(form, "converting in place gave another result");
  }

  if (!result.empty()) {
    MakeUsable(&result[0]);
    if (!IsUsable(result.c_str())) Fail(form, "MakeNameUsable left an unusable name");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  LeadByteTable saved = leadByteTable;
  bool shiftJis = (data[0] & 1) != 0;
  bool wide = (data[0] & 2) != 0;
  for (int b = 0; b < 256; b++)
    leadByteTable.isLeadByte[b] = shiftJis && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
  leadByteTable.isMultiByte = shiftJis;
  if (wide) {
    std::u16string name;
    for (size_t i = 1; i + 1 < size; i += 2) {
      char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
      if (unit == 0) break;
      name.push_back(unit);
    }
    Check(name, "ConvertPathW");
  } else {
    std::string name(reinterpret_cast<const char *>(data) + 1, size - 1);
    name = name.c_str();  // up to the first NUL, as the name field is read
    Check(name, "ConvertPath");
  }
  leadByteTable = saved;
  return 0;
}
