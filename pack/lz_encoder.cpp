#include "pack/lz_encoder.h"

#include <algorithm>

#include "pack/filter_choice.h"
#include "pack/filter_record_writer.h"
#include "pack/filter_transforms.h"
#include "pack/lz_block_writer.h"
#include "pack/lz_match_finder.h"
#include "pack/lz_optimal_parser.h"
#include "pack/lz_parser.h"

namespace {

struct LevelParams {
  MatchFinderParams finder;
  ParserParams parser;
  bool optimal;  // the cheapest-path parser instead of lazy matching
};

// Measured on 6 MB of each benchmark corpus part (text, executables, mixed tree;
// Release build, shared machine). Buckets (see the match finder) made level 3 three
// to four times faster than chains of the same depth at the same size; at level 4
// they cost 0.6% of size for 1.7x the speed. Level 3 stays a lazy parse: the
// cheapest-path parser gained 2-3% on executables but ran at a fifth of the speed,
// even when it searched only outside long matches. Deeper chains beyond level 5
// gained under 0.3%.
LevelParams ParamsOf(int level) {
  switch (std::clamp(level, 1, 5)) {
    case 1:
      return {{2, false, 16, 16, 8}, {0, 16}, false};
    case 2:
      return {{8, true, 24, 16, 12}, {1, 12}, false};
    case 3:
      return {{16, true, 48, 16, 16}, {1, 24}, false};
    case 4:
      return {{16, true, 64, 17, 32}, {2, 64}, true};
    default:
      return {{128, false, 128, 20, 64}, {2, 128}, true};
  }
}

}  // namespace

struct LzEncoder::State {
  explicit State(const LevelParams &p)
      : finder(p.finder), parser(p.parser), optimalParser(p.finder.niceLength), optimal(p.optimal) {
    staged.reserve(kLzNewDataRoom);
  }
  LzMatchFinder finder;
  LzParser parser;
  LzOptimalParser optimalParser;
  bool optimal;
  LzBlockWriter writer;
  LzDistanceHistory history;
  // The entry's bytes that do not yet make a whole piece.
  std::vector<uint8_t> staged;

  bool filters = false;
  // Position in the entry of the next piece; the filter regions chosen from the
  // entry's first piece (its headers and samples of its data).
  uint64_t entryOffset = 0;
  std::vector<FilterRegion> regions;
  FilterRecordWriter records;
  FilterTransformer transformer;
  std::vector<uint8_t> coded;  // one filtered block
};

const size_t LzEncoder::kPieceSize = kLzNewDataRoom;

LzEncoder::LzEncoder(int level, bool filters) : state(std::make_unique<State>(ParamsOf(level))) {
  state->filters = filters;
}

LzEncoder::~LzEncoder() = default;

void LzEncoder::StartEntry(std::vector<uint8_t> &out, bool solid) {
  State &s = *state;
  if (!solid) {
    s.finder.ForgetHistory();
    s.history = LzDistanceHistory();
    s.records.Reset();
  }
  s.staged.clear();
  s.entryOffset = 0;
  s.regions.clear();
  s.writer.StartEntry(out, solid);
}

// Every piece but an entry's last is exactly kPieceSize long: the finder takes it
// whole, and a match never reaches past its end, so these boundaries are part of
// what the output is.
// Every piece but an entry's last is exactly kPieceSize long: the finder takes it
// whole, and a match never reaches past its end, so these boundaries are part of
// what the output is. Filters are chosen from the first piece; their blocks are
// coded apart from the plain bytes around them.
void LzEncoder::EncodePiece(const uint8_t *data, size_t size) {
  State &s = *state;
  const uint64_t offset = s.entryOffset;
  if (s.filters && offset == 0) s.regions = ChooseFilters(data, size);
  size_t pos = 0;
  for (const FilterRegion &region : s.regions) {
    uint64_t from = std::max<uint64_t>(region.start, offset + pos);
    uint64_t to = std::min<uint64_t>(region.start + std::min(region.length, ~region.start), offset + size);
    if (from >= to) continue;
    CodeBytes(data + pos, static_cast<size_t>(from - offset) - pos);
    CodeFiltered(data + (from - offset), from, to, region);
    pos = static_cast<size_t>(to - offset);
  }
  CodeBytes(data + pos, size - pos);
  s.entryOffset += size;
}

// Blocks are cut where the region's block grid falls, so that a block that a piece
// boundary splits is followed by blocks aligned to rows and records again. Each block
// is coded transformed after a record that tells the decoder to transform it back;
// everything before it is coded, so it starts at the decoder's current position.
void LzEncoder::CodeFiltered(const uint8_t *data, uint64_t from, uint64_t to, const FilterRegion &region) {
  State &s = *state;
  const uint32_t blockSize = MaxFilterBlock(region.params.kind) / region.unit * region.unit;
  for (uint64_t at = from; at < to;) {
    uint64_t gridEnd = region.start + ((at - region.start) / blockSize + 1) * blockSize;
    uint32_t block = static_cast<uint32_t>(std::min(gridEnd, to) - at);
    const uint8_t *bytes = data + (at - from);
    if (s.transformer.Forward(region.params, bytes, block, at, s.coded)) {
      s.writer.AddFilterRecord(s.records.Record(region.params, block));
      CodeBytes(s.coded.data(), block);
    } else {
      CodeBytes(bytes, block);
    }
    at += block;
  }
}

void LzEncoder::CodeBytes(const uint8_t *data, size_t size) {
  State &s = *state;
  while (size > 0) {
    size_t taken = s.finder.Append(data, size);
    data += taken;
    size -= taken;
    if (s.optimal)
      s.optimalParser.Parse(s.finder, s.history, s.writer);
    else
      s.parser.Parse(s.finder, s.history, s.writer);
  }
}

void LzEncoder::Feed(const uint8_t *data, size_t size) {
  std::vector<uint8_t> &staged = state->staged;
  while (size > 0) {
    if (staged.empty() && size >= kPieceSize) {
      EncodePiece(data, kPieceSize);
      data += kPieceSize;
      size -= kPieceSize;
      continue;
    }
    size_t n = std::min(size, kPieceSize - staged.size());
    staged.insert(staged.end(), data, data + n);
    data += n;
    size -= n;
    if (staged.size() == kPieceSize) {
      EncodePiece(staged.data(), staged.size());
      staged.clear();
    }
  }
}

void LzEncoder::FinishEntry() {
  State &s = *state;
  EncodePiece(s.staged.data(), s.staged.size());
  s.staged.clear();
  s.writer.FinishEntry();
}

void LzEncoder::Compress(const uint8_t *data, size_t size, bool solid, std::vector<uint8_t> &out) {
  StartEntry(out, solid);
  Feed(data, size);
  FinishEntry();
}
