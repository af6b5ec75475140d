// Choosing filters from an entry's content, not its name: x86 code in PE and ELF
// executables and libraries, raw 24-bit images, PCM audio, and data made of
// fixed-width records (found by measuring which byte distance makes the data most
// predictable). Each choice covers a region of the entry, which the encoder cuts
// into blocks of the kind's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/filter_transforms.h"

// A region's length when it runs to the end of the entry.
constexpr uint64_t kToTheEnd = ~uint64_t{0};

struct FilterRegion {
  uint64_t start = 0;
  uint64_t length = 0;  // kToTheEnd: up to the entry's end
  FilterParams params;
  // Blocks are cut at multiples of this (rows, sample frames, records).
  uint32_t unit = 1;
};

// The regions of an entry worth filtering, in order and not overlapping; empty when
// no filter is expected to pay. data is the entry's start (its first piece, or all of
// it when it is shorter): the headers and samples of it decide. Lengths come from the
// headers and may reach beyond data.
std::vector<FilterRegion> ChooseFilters(const uint8_t *data, size_t size);
