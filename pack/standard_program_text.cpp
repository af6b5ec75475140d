// Standard program texts: a program that returns at once, padded to the recognised
// length, whose last four bytes are solved so that the whole text has the recognised
// CRC-32, and whose check byte (the XOR of the bytes after it) is found by trying
// each value with a free byte of the padding.
#include "pack/standard_program_text.h"

#include "platform/crc32.h"
#include "unpack/standard_filters.h"

namespace {

struct CrcTables {
  uint32_t forward[256];
  uint8_t byTopByte[256];  // the index whose entry has this top byte (they all differ)
  CrcTables() {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      forward[i] = c;
      byTopByte[c >> 24] = static_cast<uint8_t>(i);
    }
  }
};

// The 4 bytes that take the CRC register from `from` to `to`: each byte step is
// undone from the end, the table entry being the one whose top byte the register
// shows.
uint32_t BytesBetween(const CrcTables &t, uint32_t from, uint32_t to) {
  uint32_t reg = to;
  for (int i = 0; i < 4; i++) {
    uint8_t index = t.byTopByte[reg >> 24];
    reg = ((reg ^ t.forward[index]) << 8) | index;
  }
  return reg ^ from;
}

}  // namespace

std::vector<uint8_t> StandardProgramText(uint32_t kind) {
  uint32 length = 0, crc = 0;
  if (!StandardProgramSignature(kind, &length, &crc) || length < 7) return {};
  static const CrcTables tables;
  std::vector<uint8_t> text(length, 0);
  // After the check byte: no static data (bit 0), then VmRet (opcode 22 as 101110).
  text[1] = 0x5C;
  for (uint32_t filler = 0; filler < 256; filler++) {
    text[2] = static_cast<uint8_t>(filler);
    for (uint32_t check = 0; check < 256; check++) {
      text[0] = static_cast<uint8_t>(check);
      uint32_t reg = Crc32Portable(0xFFFFFFFFu, text.data(), length - 4);
      uint32_t tail = BytesBetween(tables, reg, ~crc);
      uint8_t x = 0;
      for (uint32_t i = 0; i < 4; i++) text[length - 4 + i] = static_cast<uint8_t>(tail >> (8 * i));
      for (uint32_t i = 1; i < length; i++) x ^= text[i];
      if (x == check && Crc32Of(text.data(), length) == crc) return text;
    }
  }
  return {};
}
