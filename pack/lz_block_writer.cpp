/*
 * Collects the coded symbols of one entry and writes them as LZ blocks. Add queues symbols, and
 * after each kSegmentSymbols of them MaybeSplit decides whether the block should close before the
 * newest segment. WriteBlock then chooses between the decoder's previous tables, which is possible
 * only at a solid start, and fresh ones; it marks low-distance repeats, writes the symbols and
 * ends the block. StartEntry must come first: it binds the output, while lengths, prevLowDist and
 * tablesValid survive into a solid entry. FinishEntry writes the rest and aligns the stream to a
 * byte.
 */
#include "pack/lz_block_writer.h"

#include <cmath>
#include <cstring>

#include "pack/huffman_lengths.h"
#include "pack/lz_table_writer.h"

namespace {

// The four alphabets lie end to end in one array: main, distance, low distance, repeat length.
constexpr uint32_t kDistOffset = kMainTableSize;
constexpr uint32_t kLowOffset = kDistOffset + kDistTableSize;
constexpr uint32_t kRepOffset = kLowOffset + kLowDistTableSize;

// Symbols between two looks at the statistics, and the most one block takes.
constexpr size_t kSegmentSymbols = 8192;
// Once segmentStart reaches this, a split is forced; the constructor reserves this plus one
// segment.
constexpr size_t kMaxBlockSymbols = 1 << 18;

struct Alphabet {
  uint32_t offset, size;
};
constexpr Alphabet kAlphabets[4] = {
    {0, kMainTableSize}, {kDistOffset, kDistTableSize}, {kLowOffset, kLowDistTableSize}, {kRepOffset, kRepLenTableSize}};


// Low symbols above kLowRepeat are not counted, matching WriteSymbols, which writes no code for
// them.
void Count(Histogram &h, const CodedSymbol &s) {
  h[s.main]++;
  if (s.main >= kSymbolOldDistance && s.main < kSymbolShortDistance)
    h[kRepOffset + s.lenSymbol]++;
  if (s.main >= kSymbolFullMatch) {
    h[kDistOffset + s.distSymbol]++;
    if (s.lowSymbol <= kLowRepeat)
      h[kLowOffset + s.lowSymbol]++;
  }
}

// Estimated bits of symbols with histogram h under their own optimal code, plus
// about 4 bits of table per used symbol.
double EstimateBits(const Histogram &h) {
  double bits = 0;
  for (const Alphabet &a : kAlphabets) {
    uint64_t total = 0;
    for (uint32_t i = 0; i < a.size; i++)
      total += h[a.offset + i];
    if (total == 0)
      continue;
    double log2Total = std::log2(static_cast<double>(total));
    for (uint32_t i = 0; i < a.size; i++) {
      uint32_t f = h[a.offset + i];
      if (f != 0)
        bits += f * (log2Total - std::log2(static_cast<double>(f))) + 4;
    }
  }
  return bits;
}

}  // namespace

LzBlockWriter::LzBlockWriter() { symbols.reserve(kMaxBlockSymbols + kSegmentSymbols); }

void LzBlockWriter::StartEntry(std::vector<uint8_t> &output, bool solid) {
  writer = LzBitWriter(output);
  symbols.clear();
  records.clear();
  segmentStart = 0;
  std::memset(blockCounts, 0, sizeof(blockCounts));
  if (!solid) {
    std::memset(lengths, 0, sizeof(lengths));
    tablesValid = false;
    prevLowDist = 0;
  }
  // After a non-solid start, tablesValid is false, so the entry begins with tables.
  start = tablesValid ? Start::kSolidWithTables : Start::kTablesRead;
}

void LzBlockWriter::AddFilterRecord(const std::vector<uint8_t> &record) {
  CodedSymbol s{};
  s.main = kSymbolFilter;
  s.lowSymbol = kNoLowSymbol;
  // The record's offset in records and its size travel in extra and distExtra.
  s.extra = static_cast<uint32_t>(records.size());
  s.distExtra = static_cast<uint32_t>(record.size());
  records.insert(records.end(), record.begin(), record.end());
  Add(s);
}

void LzBlockWriter::Add(const CodedSymbol &symbol) {
  symbols.push_back(symbol);
  if (symbols.size() - segmentStart >= kSegmentSymbols)
    MaybeSplit();
}

// Ends the block before the newest segment when coding the two apart is estimated
// to save more than the second table costs.
void LzBlockWriter::MaybeSplit() {
  Histogram segment = {}, joined = {};
  for (size_t i = segmentStart; i < symbols.size(); i++)
    Count(segment, symbols[i]);
  for (uint32_t i = 0; i < kHuffTableSize; i++)
    joined[i] = blockCounts[i] + segment[i];
  // A first segment never splits. The extra 200 bits stand for the cost of the second table.
  bool split = segmentStart > 0 && (segmentStart >= kMaxBlockSymbols ||
                                    EstimateBits(blockCounts) + EstimateBits(segment) + 200 < EstimateBits(joined));
  if (split) {
    WriteBlock(segmentStart, false);
    // After WriteBlock erases the written prefix, symbols holds just this segment, and
    // segmentStart below becomes its size.
    std::memcpy(blockCounts, segment, sizeof(blockCounts));
  } else {
    std::memcpy(blockCounts, joined, sizeof(blockCounts));
  }
  segmentStart = symbols.size();
}

void LzBlockWriter::FinishEntry() {
  WriteBlock(symbols.size(), true);
  writer.AlignToByte();
}

void LzBlockWriter::SetLengths(const uint8_t *newLengths, const uint32_t *counts) {
  std::memcpy(lengths, newLengths, sizeof(lengths));
  for (const Alphabet &a : kAlphabets)
    AssignCanonicalCodes(lengths + a.offset, a.size, codes + a.offset);
  prices.FromLengths(lengths, counts);
  tablesValid = true;
}

// The low-distance repeat code (16) stands for this and the next 15 low parts of far
// distances, all equal to the last explicit one. It is used only where that many
// equal parts follow in this block, so no repeat count is left over at its end.
void LzBlockWriter::MarkLowRepeats(size_t count, bool repeatCoded) {
  std::vector<size_t> farMatches;
  for (size_t i = 0; i < count; i++)
    if (symbols[i].lowSymbol <= 15)
      farMatches.push_back(i);
  // run[j] counts the equal low values from far match j onward.
  std::vector<uint32_t> run(farMatches.size() + 1, 0);
  for (size_t j = farMatches.size(); j-- > 0;) {
    bool same = j + 1 < farMatches.size() && symbols[farMatches[j + 1]].lowSymbol == symbols[farMatches[j]].lowSymbol;
    run[j] = same ? run[j + 1] + 1 : 1;
  }
  uint32_t left = 0;
  for (size_t j = 0; j < farMatches.size(); j++) {
    CodedSymbol &s = symbols[farMatches[j]];
    if (left > 0) {
      s.lowSymbol = kLowImplied;
      left--;
    } else if (repeatCoded && s.lowSymbol == prevLowDist && run[j] >= 16) {
      s.lowSymbol = kLowRepeat;
      left = 15;
    } else {
      prevLowDist = s.lowSymbol;
    }
  }
}

void LzBlockWriter::WriteBlock(size_t count, bool last) {
  Histogram h = {};
  for (size_t i = 0; i < count; i++)
    Count(h, symbols[i]);
  h[kSymbolEndOfBlock]++;

  uint8_t fresh[kHuffTableSize];
  bool reuse = false;
  if (start == Start::kSolidWithTables) {
    // Going on with the tables costs nothing up front but needs every symbol coded.
    uint64_t reuseBits = 0;
    // UINT64_MAX marks a used symbol the old table cannot code.
    for (uint32_t i = 0; i < kHuffTableSize && reuseBits != UINT64_MAX; i++)
      reuseBits = h[i] == 0 ? reuseBits : lengths[i] == 0 ? UINT64_MAX : reuseBits + uint64_t{h[i]} * lengths[i];
    if (reuseBits != UINT64_MAX) {
      for (const Alphabet &a : kAlphabets)
        BuildCodeLengths(h + a.offset, a.size, 15, fresh + a.offset);
      // Fresh tables also pay for the end-of-block code, its bit 1 and the new table itself.
      uint64_t freshBits = lengths[kSymbolEndOfBlock] + 1 + CodeLengthsBits(fresh, lengths);
      for (uint32_t i = 0; i < kHuffTableSize; i++)
        freshBits += uint64_t{h[i]} * fresh[i];
      reuse = reuseBits <= freshBits;
    }
  }
  if (reuse) {
    // Keeping the tables, the repeat code is used only if the old table has a code for it.
    MarkLowRepeats(count, lengths[kLowOffset + kLowRepeat] != 0);
  } else {
    prevLowDist = 0;
    MarkLowRepeats(count, true);
    // Marking changed the low symbols, so the counts are taken again before the lengths are built.
    std::memset(h, 0, sizeof(h));
    for (size_t i = 0; i < count; i++)
      Count(h, symbols[i]);
    h[kSymbolEndOfBlock]++;
    for (const Alphabet &a : kAlphabets)
      BuildCodeLengths(h + a.offset, a.size, 15, fresh + a.offset);
    if (start == Start::kSolidWithTables) {
      // At a solid start with tables, the decoder reads symbols first, so new tables need a 256
      // and bit 1 before them.
      writer.Put(codes[kSymbolEndOfBlock], lengths[kSymbolEndOfBlock]);
      writer.Put(1, 1);  // new tables follow
    }
    WriteCodeLengths(writer, fresh, lengths);
    SetLengths(fresh, h);
  }
  WriteSymbols(count);
  WriteEnd(!last);
  symbols.erase(symbols.begin(), symbols.begin() + static_cast<std::ptrdiff_t>(count));
  // records is cleared only when no symbols remain, because queued record symbols hold offsets
  // into it.
  if (symbols.empty())
    records.clear();
  // Every later block starts after a block end, so its tables are always written.
  start = Start::kAfterBlockEnd;
}

void LzBlockWriter::WriteSymbols(size_t count) {
  auto put = [this](uint32_t index) { writer.Put(codes[index], lengths[index]); };
  for (size_t i = 0; i < count; i++) {
    const CodedSymbol &s = symbols[i];
    put(s.main);
    if (s.main == kSymbolFilter) {
      for (uint32_t b = 0; b < s.distExtra; b++)
        writer.Put(records[s.extra + b], 8);
      continue;
    }
    // Main symbols below kSymbolOldDistance carry nothing more.
    if (s.main < kSymbolOldDistance)
      continue;
    if (s.main < kSymbolShortDistance) {
      put(kRepOffset + s.lenSymbol);
      writer.Put(s.extra, s.extraBits);
    } else if (s.main < kSymbolFullMatch) {
      writer.Put(s.extra, s.extraBits);
    } else {
      writer.Put(s.extra, s.extraBits);
      put(kDistOffset + s.distSymbol);
      writer.Put(s.distExtra, s.distBits);
      if (s.lowSymbol <= kLowRepeat)
        put(kLowOffset + s.lowSymbol);
    }
  }
}

// A bit 1 after 256 announces new tables, and 00 ends the entry.
void LzBlockWriter::WriteEnd(bool moreBlocks) {
  writer.Put(codes[kSymbolEndOfBlock], lengths[kSymbolEndOfBlock]);
  if (moreBlocks)
    writer.Put(1, 1);
  else
    writer.Put(0, 2);  // the entry ends; a solid entry after it may keep the tables
}
