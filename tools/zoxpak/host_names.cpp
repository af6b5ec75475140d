/*
 * Turns a host path given in UTF-8 into the forms an archive entry name takes: DecodeUtf8 checks
 * the bytes and yields UTF-16, MakeStoredName uses it to refuse names the archive cannot hold and
 * adds the UTF-16 form only for non-ASCII names, and LastPathPart takes the final part of a '/'
 * path.
 */
#include "tools/zoxpak/host_names.h"

#include <vector>

#include "platform/charset.h"

bool DecodeUtf8(const std::string &utf8, std::u16string *wide) {
  wide->clear();
  const auto *s = reinterpret_cast<const unsigned char *>(utf8.data());
  size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    uint32_t b = s[i];
    // The lead byte gives the count of continuation bytes; C0, C1 and F5..FF can only start
    // overlong or out-of-range sequences, so they are refused here.
    int extra = b < 0x80                  ? 0
                : b >= 0xC2 && b <= 0xDF ? 1
                : b >= 0xE0 && b <= 0xEF ? 2
                : b >= 0xF0 && b <= 0xF4 ? 3
                                          : -1;
    // n - i counts the bytes left, including the lead byte, so a sequence cut off at the end of
    // the string fails here.
    if (extra < 0 || n - i <= static_cast<size_t>(extra))
      return false;
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; k++) {
      uint32_t c = s[i + k];
      if ((c & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // An overlong form fails the minimum, e.g. E0 80 80 decodes to 0, which is below 0x800;
    // surrogate code points are refused as well.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
      return false;
    // Above U+FFFF a surrogate pair is made: U+1F600 gives 0xF600, so 0xD800 + 0x3D = 0xD83D and
    // 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      wide->push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      wide->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      wide->push_back(static_cast<char16_t>(cp));
    }
    i += 1 + static_cast<size_t>(extra);
  }
  return true;
}

bool MakeStoredName(const std::string &name, StoredName *stored, std::string *error) {
  std::u16string wide;
  if (!DecodeUtf8(name, &wide)) {
    *error = "name is not UTF-8: " + name;
    return false;
  }
  // The limit counts UTF-16 units, so a character above U+FFFF counts twice.
  if (wide.size() > 1023) {
    *error = "name longer than 1023 characters: " + name;
    return false;
  }
  bool ascii = true;
  for (char16_t unit : wide) {
    if (unit < 0x20 || unit == 0x7F) {
      *error = "name with a control character: " + name;
      return false;
    }
    if (unit > 0x7F)
      ascii = false;
  }
  if (ascii) {
    stored->oem = name;
    stored->wide.clear();
    return true;
  }
  // Every code point becomes one OEM byte, so the OEM form is never longer.
  std::vector<char> oem(name.size() + 1);
  AnsiToOem(name.c_str(), oem.data());
  stored->oem = oem.data();
  stored->wide = wide;
  return true;
}

std::string LastPathPart(const std::string &path) {
  std::string p = path;
  // Trailing slashes are removed but one character stays, so "a/b/" gives "b", and "/" stays "/",
  // whose part after the last slash is empty.
  while (p.size() > 1 && p.back() == '/')
    p.pop_back();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}
