// The bit stream of the LZ format as the decoder reads it: fields of up to 32 bits,
// most significant bit first, bytes filled from their top bit down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LzBitWriter {
 public:
  LzBitWriter() = default;
  explicit LzBitWriter(std::vector<uint8_t> &out) : out(&out) {}

  // Appends the low `bits` bits of value (bits 0..32).
  void Put(uint32_t value, int bits) {
    if (bits == 0)
      return;
    pending = (pending << bits) | (value & (bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1));
    pendingBits += bits;
    while (pendingBits >= 8) {
      pendingBits -= 8;
      out->push_back(static_cast<uint8_t>(pending >> pendingBits));
    }
  }
  // Pads with zero bits to the next byte boundary, as the table reader skips them.
  void AlignToByte() {
    if (pendingBits > 0)
      Put(0, 8 - pendingBits);
  }

 private:
  std::vector<uint8_t> *out = nullptr;
  uint64_t pending = 0;  // only the low pendingBits bits matter
  int pendingBits = 0;
};
