// Relative Unicode names. The coded bytes start with a high byte shared by the
// name's non-Latin characters, then groups of four 2-bit opcodes (a flags byte,
// top bits first), each followed by its operands:
//   0  one byte: a unit 0x00nn
//   1  one byte: a unit with the shared high byte
//   2  two bytes: a whole unit, low byte first
//   3  a length byte L; with bit 0x80 and a correction byte C, (L & 0x7F) + 2 units
//      (oem + C) & 0xFF with the shared high byte; else L + 2 units copied from
//      the OEM name at the same positions.
#include "archive/unicode_name.h"

namespace {

class BoundedBytes {
 public:
  BoundedBytes(const byte *data, size_t size) : data(data), size(size) {}
  byte operator[](size_t i) const { return i < size ? data[i] : 0; }

 private:
  const byte *data;
  size_t size;
};

}  // namespace

size_t DecodeRelativeName(const byte *oemBytes, size_t oemSize, const byte *encBytes,
                          size_t encSize, wchar *out, size_t outSize) {
  BoundedBytes oem(oemBytes, oemSize);
  BoundedBytes enc(encBytes, encSize);
  size_t encPos = 0;
  size_t decPos = 0;
  uint32 highByte = enc[encPos++];
  uint32 flags = 0;
  uint32 flagBits = 0;
  while (encPos < encSize && decPos < outSize) {
    if (flagBits == 0) {
      flags = enc[encPos++];
      flagBits = 8;
    }
    switch (flags >> 6) {
      case 0:
        out[decPos++] = static_cast<wchar>(enc[encPos++]);
        break;
      case 1:
        out[decPos++] = static_cast<wchar>(enc[encPos++] + (highByte << 8));
        break;
      case 2:
        out[decPos++] = static_cast<wchar>(enc[encPos] + (enc[encPos + 1] << 8));
        encPos += 2;
        break;
      case 3: {
        uint32 length = enc[encPos++];
        if ((length & 0x80) != 0) {
          uint32 correction = enc[encPos++];
          for (length = (length & 0x7F) + 2; length > 0 && decPos < outSize; length--, decPos++)
            out[decPos] = static_cast<wchar>(((oem[decPos] + correction) & 0xFF) + (highByte << 8));
        } else {
          for (length += 2; length > 0 && decPos < outSize; length--, decPos++)
            out[decPos] = static_cast<wchar>(oem[decPos]);
        }
        break;
      }
    }
    flags = (flags << 2) & 0xFF;
    flagBits -= 2;
  }
  if (decPos >= outSize)
    decPos = outSize - 1;
  out[decPos] = 0;
  return decPos;
}
