/*
 * Finds stored names that Windows could not create, or would confuse with one another. Check
 * splits a name at '\' and tests each part with WindowsNamePartProblem. It then measures the whole
 * name in UTF-16 units and compares an upper-cased form with the names the same checker saw
 * before. Because of that comparison, the order of the Check calls decides which name of a case
 * pair gets reported.
 */
#include "tools/zoxpak/windows_names.h"

#include <locale.h>
#include <wctype.h>

#include <cstring>

namespace {

// Windows counts a path in UTF-16 units; MAX_PATH (260) holds 259 and the NUL.
constexpr size_t kMaxPathUnits = 259;

// These are compared with the upper-cased part before its first dot.
const char *const kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                    "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                    "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// UTF-8 (already checked by the scanner) to code points.
std::u32string CodePoints(const std::string &utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the count of continuation bytes, and the mask keeps its payload bits.
    // For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    // The bound stops at the end of the string if a sequence is cut short.
    for (int k = 1; k <= extra && i + static_cast<size_t>(k) < utf8.size(); k++)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

size_t Utf16Units(const std::u32string &text) {
  size_t units = 0;
  for (char32_t c : text)
    units += c >= 0x10000 ? 2 : 1;
  return units;
}

// Upper case as Windows compares names (simple case mapping of each character).
std::u32string UpperCased(const std::u32string &text) {
  // Made once. If "C.UTF-8" cannot be loaded, characters outside ASCII stay as they are, so their
  // case twins are not found.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::u32string out;
  for (char32_t c : text) {
    if (c < 0x80)
      out.push_back(c >= 'a' && c <= 'z' ? c - 32 : c);
    else
      out.push_back(utf8 != static_cast<locale_t>(0) ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8))
                                                      : c);
  }
  return out;
}

}  // namespace

std::string WindowsNamePartProblem(const std::string &part) {
  for (unsigned char c : part) {
    if (c < 0x20)
      return "has a control character, which Windows names cannot hold";
    // A NUL byte would match strchr's terminator, but it has already returned as a control
    // character above.
    if (std::strchr("<>:\"|?*", c) != nullptr)
      return std::string("has '") + static_cast<char>(c) + "', which Windows names cannot hold";
  }
  if (!part.empty() && (part.back() == '.' || part.back() == ' '))
    return std::string("ends in a ") + (part.back() == '.' ? "dot" : "blank") + ", which Windows drops";
  // For example, "aux.txt" gives "AUX", and "con .log" gives "CON" once its blanks are trimmed.
  std::string stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ')
    stem.pop_back();
  for (char &c : stem)
    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char *device : kDeviceNames)
    if (stem == device)
      return "is the device name " + std::string(device) + " on Windows";
  return "";
}

void WindowsNameChecker::Check(const std::string &name, std::vector<NameProblem> *problems) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('\\', start);
    if (end == std::string::npos)
      end = name.size();
    std::string problem = WindowsNamePartProblem(name.substr(start, end - start));
    if (!problem.empty()) {
      std::string part = name.substr(start, end - start);
      // Only the first bad part is reported; a part before the last one is named as the folder.
      problems->push_back({name, (end == name.size() ? "" : "its folder " + part + " ") + problem});
      break;
    }
    start = end + 1;
  }
  std::u32string points = CodePoints(name);
  // A name of 130 characters from the Basic Multilingual Plane counts 130 units; each character
  // above 0xFFFF counts 2.
  if (Utf16Units(points) > kMaxPathUnits)
    problems->push_back({name, "is longer than the 259 characters of a Windows path"});
  // emplace keeps the first name under the upper-cased key. On a clash, twin points to that
  // earlier name.
  auto [twin, added] = seen.emplace(UpperCased(points), name);
  if (!added)
    problems->push_back({name, "differs from " + twin->second +
                                   " only in case: on Windows the one replaces the other"});
}
