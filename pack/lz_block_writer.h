// Blocks of the LZ stream: collects coded symbols, splits them into blocks where
// their statistics change, and writes each block as its Huffman tables (unless a
// solid entry can go on with the previous entry's tables) followed by its symbols.
//
// Stream layout of one entry:
//   [tables] symbols... 256 '1' [tables] symbols... 256 '0' '0'
// Symbol 256 with bit 1 announces new tables; 256 with bits 00 ends the entry and
// lets a following solid entry keep the tables.
#pragma once

#include <cstdint>
#include <vector>

#include "pack/lz_bit_writer.h"
#include "pack/lz_symbol_coder.h"

// Counts in the layout of the 404 lengths.
using Histogram = uint32_t[kHuffTableSize];

class LzBlockWriter {
 public:
  LzBlockWriter();

  // Starts an entry; solid keeps the decoder's tables and low-distance state.
  void StartEntry(std::vector<uint8_t> &out, bool solid);
  void Add(const CodedSymbol &symbol);
  // Adds symbol 257 followed by a filter record's bytes (first byte, length, body).
  void AddFilterRecord(const std::vector<uint8_t> &record);
  // Writes the rest and the end of the entry; the stream ends on a byte boundary.
  void FinishEntry();

  // Prices from the tables of the last block written.
  const LzPrices &Prices() const { return prices; }

 private:
  enum class Start { kTablesRead, kSolidWithTables, kAfterBlockEnd };

  void MaybeSplit();
  void WriteBlock(size_t count, bool last);
  void SetLengths(const uint8_t *newLengths, const uint32_t *counts);
  void MarkLowRepeats(size_t count, bool repeatCoded);
  void WriteSymbols(size_t count);
  void WriteEnd(bool moreBlocks);

  LzBitWriter writer;
  std::vector<CodedSymbol> symbols;
  // Bytes of the filter records among the symbols: a record symbol holds its offset
  // here in extra and its size in distExtra.
  std::vector<uint8_t> records;
  size_t segmentStart = 0;
  Histogram blockCounts = {};  // of symbols before segmentStart
  Start start = Start::kTablesRead;

  // The decoder's state: the lengths it holds (its old table), whether they are
  // valid for a solid continuation, and the last explicit low-distance value.
  uint8_t lengths[kHuffTableSize] = {};
  bool tablesValid = false;
  uint32_t prevLowDist = 0;
  uint32_t codes[kHuffTableSize] = {};
  LzPrices prices;
};
