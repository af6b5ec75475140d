// Filter records as the packer writes them: the stream's filter table in step with
// the decoder's (indexes in order of first use, the block length each last had, the
// filter named last), and the bytes of one record: its first byte with the flags and
// the body length, then the body.
#pragma once

#include <cstdint>
#include <vector>

#include "pack/filter_transforms.h"

class FilterRecordWriter {
 public:
  // A record for a block of length bytes starting at the decoder's current position,
  // as the LZ stream carries it after symbol 257. The first record of a kind defines
  // its filter with the standard program text; later ones name it by index (or not
  // at all when it was the last one) and leave out an unchanged length.
  std::vector<uint8_t> Record(const FilterParams &params, uint32_t length);
  // Forgets the table, as the decoder does at the start of a non-solid entry.
  void Reset();

 private:
  struct Known {
    uint32_t kind;
    uint32_t lastLength;
  };
  std::vector<Known> table;
  uint32_t lastFilter = 0;
};
