// Forward transforms of the standard filters: what the packer does to a block so
// that the decoder's native transform of the same kind gives the block back.
#pragma once

#include <cstdint>
#include <vector>

#include "unpack/filter_vm.h"

// A standard filter kind with the registers it reads: R0 row width in bytes (RGB) or
// channels (audio, delta), R1 position of the red byte (RGB).
struct FilterParams {
  uint32_t kind = 0;
  uint32_t r0 = 0;
  uint32_t r1 = 0;
};

// The longest block a kind takes (decoders leave longer ones alone).
uint32_t MaxFilterBlock(uint32_t kind);

class FilterTransformer {
 public:
  // Transforms block (size bytes at position fileOffset of the entry's output) into
  // out. False when the kind cannot take the block or the decoder's transform would
  // not give it back exactly: each result is checked by running that transform.
  bool Forward(const FilterParams &params, const uint8_t *block, uint32_t size, uint64_t fileOffset,
               std::vector<uint8_t> &out);

 private:
  bool DecodesBack(const FilterParams &params, const std::vector<uint8_t> &coded, const uint8_t *block,
                   uint32_t size, uint64_t fileOffset);
  FilterVm vm;
};
