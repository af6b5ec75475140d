// Huffman decode tables of the LZ format: canonical codes of up to 15 bits, built from
// code lengths, and the fixed tables of length and distance bases that the decoded
// symbols index.
//
// Every symbol has one exact decoding rule (DecodeNumber): the smallest code length
// whose left-aligned limit lies above the next 16 input bits. The tables accept any
// set of lengths, over-full or incomplete; the rule clamps every position into the
// table, so corrupt lengths decode wrong symbols but never read outside it.
//
// The quick path (DecodeNumberQuick) looks the next kQuickBits bits up in a table
// filled from that same rule, so it returns exactly what the rule returns: an entry
// is filled only where every input with that prefix decodes to the same symbol with
// a code of at most kQuickBits bits. Every other prefix (longer codes, and lengths
// clamped by an over-full set) goes to the rule itself.
#pragma once

#include "platform/system_types.h"
#include "unpack/bit_input.h"

// The five alphabets of the LZ format. The first four share one array of lengths.
constexpr uint32 kMainTableSize = 299;
constexpr uint32 kDistTableSize = 60;
constexpr uint32 kLowDistTableSize = 17;
constexpr uint32 kRepLenTableSize = 28;
constexpr uint32 kBitLenTableSize = 20;
constexpr uint32 kHuffTableSize =
    kMainTableSize + kDistTableSize + kLowDistTableSize + kRepLenTableSize;  // 404

// 10 bits hold every code of the common lengths. Table cost: 2 KB per alphabet.
constexpr uint32 kQuickBits = 10;

struct DecodeTable {
  // Number of symbols of the alphabet.
  uint32 maxNum;
  // For length L: the left-aligned 16-bit limit of all codes of length L or less
  // (at most 0xFFFF). Index 0 is 0.
  uint32 decodeLen[16];
  // For length L: index in decodeNum of the first symbol of length L.
  uint32 decodePos[16];
  // The symbols by code length, and within a length by value; unused entries are 0.
  uint16 decodeNum[kMainTableSize];
  // Indexed by the top kQuickBits input bits: symbol << 4 | code length, or 0 where
  // the exact rule must decide.
  uint16 quickSymbol[1 << kQuickBits];
};

// Builds table from size code lengths (only the low four bits of each are used;
// 0 means the symbol does not occur). size is at most kMainTableSize.
void MakeDecodeTables(const byte *lengths, DecodeTable *table, uint32 size);

// The exact rule for input bits (the 16 bits of GetBits): sets *length to the code
// length to consume and returns the symbol.
inline uint32 DecodeBits(const DecodeTable &table, uint32 bits, uint32 *length) {
  bits &= 0xFFFE;
  uint32 len = 1;
  while (len < 15 && bits >= table.decodeLen[len]) len++;
  *length = len;
  uint32 pos = table.decodePos[len] + ((bits - table.decodeLen[len - 1]) >> (16 - len));
  if (pos >= table.maxNum) pos = 0;
  return table.decodeNum[pos];
}

// Decodes one symbol by the exact rule and consumes its code.
template <class Reader>
inline uint32 DecodeNumber(Reader &input, const DecodeTable &table) {
  uint32 length;
  uint32 symbol = DecodeBits(table, input.GetBits(), &length);
  input.AddBits(length);
  return symbol;
}

// The same symbol as DecodeNumber, through the quick table where it can.
template <class Reader>
inline uint32 DecodeNumberQuick(Reader &input, const DecodeTable &table) {
  uint32 bits = input.GetBits();
  uint32 entry = table.quickSymbol[bits >> (16 - kQuickBits)];
  if (__builtin_expect(entry != 0, 1)) {
    input.AddBits(entry & 15);
    return entry >> 4;
  }
  uint32 length;
  uint32 symbol = DecodeBits(table, bits, &length);
  input.AddBits(length);
  return symbol;
}

// The fixed tables. Length bases and extra bits (28 entries) index a match's length
// slot (main symbol - 271) and the repeat-length symbol; short-distance bases (8)
// the main symbols 263..270; distance bases (60) the distance-table symbols.
struct LzFixedTables {
  byte lengthBase[28];
  byte lengthBits[28];
  byte shortBase[8];
  byte shortBits[8];
  uint32 distBase[kDistTableSize];
  byte distBits[kDistTableSize];
};

// Counts of consecutive distance slots with 0, 1, ... 18 extra bits.
constexpr byte kDistBitCounts[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};

// Generates the fixed tables: the distance bases from kDistBitCounts (each base is the
// sum of the ranges of the slots before it), the others as listed. Evaluated by the
// compiler; a test recomputes them.
constexpr LzFixedTables MakeLzFixedTables() {
  LzFixedTables t = {};
  const byte lengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,   8,   10,  12,  14,  16,  20,
                               24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
  const byte lengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                               2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
  const byte shortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
  const byte shortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
  for (int i = 0; i < 28; i++) {
    t.lengthBase[i] = lengthBase[i];
    t.lengthBits[i] = lengthBits[i];
  }
  for (int i = 0; i < 8; i++) {
    t.shortBase[i] = shortBase[i];
    t.shortBits[i] = shortBits[i];
  }
  uint32 slot = 0;
  uint32 base = 0;
  for (uint32 bits = 0; bits < 19; bits++) {
    for (uint32 n = 0; n < kDistBitCounts[bits]; n++, slot++) {
      t.distBase[slot] = base;
      t.distBits[slot] = static_cast<byte>(bits);
      base += 1u << bits;
    }
  }
  return t;
}

constexpr LzFixedTables kLzTables = MakeLzFixedTables();
