// Encoder of the relative Unicode name form. Each opcode takes two bits of a flags
// byte, four opcodes per flags byte, top bits first:
//   0  unit < 0x100, one byte          1  unit with the common high byte, one byte
//   2  any unit, two bytes             3  a run of 2..129 units taken from the OEM
//                                         name, as is or shifted by a correction
#include "pack/unicode_name_encoder.h"

#include <map>

namespace {

const size_t kMaxRun = 0x7F + 2;

class OpcodeWriter {
 public:
  void Add(uint32 opcode, std::initializer_list<uint8_t> operands) {
    if (bitsLeft == 0) {
      flagsPos = out.size();
      out.push_back(0);
      bitsLeft = 8;
    }
    bitsLeft -= 2;
    out[flagsPos] |= static_cast<uint8_t>(opcode << bitsLeft);
    out.insert(out.end(), operands.begin(), operands.end());
  }
  Bytes out;

 private:
  size_t flagsPos = 0;
  int bitsLeft = 0;
};

// The high byte most units above 0xFF share.
uint8_t CommonHighByte(const std::u16string &wide) {
  std::map<uint8_t, size_t> counts;
  for (char16_t unit : wide)
    if (unit > 0xFF)
      counts[static_cast<uint8_t>(unit >> 8)]++;
  uint8_t best = 0;
  size_t bestCount = 0;
  for (const auto &[high, count] : counts)
    if (count > bestCount) {
      best = high;
      bestCount = count;
    }
  return best;
}

// Length of the run from i where wide equals the OEM bytes.
size_t CopyRun(const std::string &oem, const std::u16string &wide, size_t i) {
  size_t n = 0;
  while (i + n < wide.size() && i + n < oem.size() && n < kMaxRun &&
         wide[i + n] == static_cast<uint8_t>(oem[i + n]))
    n++;
  return n;
}

// Length of the run from i where wide is (oem + correction) & 0xFF under highByte.
size_t CorrectedRun(const std::string &oem, const std::u16string &wide, size_t i, uint8_t highByte,
                    uint8_t *correction) {
  if (i >= wide.size() || i >= oem.size() || (wide[i] >> 8) != highByte)
    return 0;
  *correction = static_cast<uint8_t>((wide[i] & 0xFF) - static_cast<uint8_t>(oem[i]));
  size_t n = 0;
  while (i + n < wide.size() && i + n < oem.size() && n < kMaxRun && (wide[i + n] >> 8) == highByte &&
         static_cast<uint8_t>((static_cast<uint8_t>(oem[i + n]) + *correction) & 0xFF) == (wide[i + n] & 0xFF))
    n++;
  return n;
}

}  // namespace

Bytes EncodeRelativeName(const std::string &oem, const std::u16string &wide) {
  uint8_t highByte = CommonHighByte(wide);
  OpcodeWriter writer;
  writer.out.push_back(highByte);
  size_t i = 0;
  while (i < wide.size()) {
    uint8_t correction = 0;
    size_t copy = CopyRun(oem, wide, i);
    if (copy >= 2) {
      writer.Add(3, {static_cast<uint8_t>(copy - 2)});
      i += copy;
      continue;
    }
    size_t shifted = CorrectedRun(oem, wide, i, highByte, &correction);
    if (shifted >= 3) {
      writer.Add(3, {static_cast<uint8_t>(0x80 | (shifted - 2)), correction});
      i += shifted;
      continue;
    }
    char16_t unit = wide[i++];
    if (unit <= 0xFF)
      writer.Add(0, {static_cast<uint8_t>(unit)});
    else if ((unit >> 8) == highByte)
      writer.Add(1, {static_cast<uint8_t>(unit)});
    else
      writer.Add(2, {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)});
  }
  return writer.out;
}

std::string WideToUtf8(const std::u16string &wide) {
  std::string out;
  for (size_t i = 0; i < wide.size(); i++) {
    uint32 cp = wide[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      i++;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

Bytes MakeUnicodeNameField(const std::string &oem, const std::u16string &wide, UnicodeNameForm form) {
  std::string utf8 = WideToUtf8(wide);
  Bytes utf8Field(utf8.begin(), utf8.end());
  Bytes relative(oem.begin(), oem.end());
  relative.push_back(0);
  Bytes coded = EncodeRelativeName(oem, wide);
  relative.insert(relative.end(), coded.begin(), coded.end());
  switch (form) {
    case UnicodeNameForm::kUtf8:
      return utf8Field;
    case UnicodeNameForm::kRelative:
      return relative;
    case UnicodeNameForm::kShortest:
      break;
  }
  return relative.size() < utf8Field.size() ? relative : utf8Field;
}
