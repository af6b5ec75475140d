// From matches to the symbols of the LZ format, with the decoder's distance history:
// the same match is coded as "repeat the last match" (258), as one of the four old
// distances (259..262, length from the repeat-length table), as a short match
// (263..270, length 2, distance up to 256) or as a full match (271..298), whichever
// the decoder's state allows, in that order of preference.
//
// The prices (in 1/16 bits) follow the code lengths of the last block written, so
// that the parser weighs literals and matches as the next block is likely to code
// them.
#pragma once

#include <cstdint>

#include "unpack/huffman.h"
#include "unpack/lz_decoder.h"

// One coded main symbol and what follows it in the stream.
struct CodedSymbol {
  uint16_t main;
  uint8_t lenSymbol;   // repeat-length symbol of 259..262
  uint8_t distSymbol;  // distance symbol of a full match
  // Low-distance part of a far full match (distance symbol > 9): the value 0..15
  // until the block writer picks the repeat code; then kLowRepeat (16) or kLowImplied.
  uint8_t lowSymbol;
  uint8_t extraBits;   // bits of extra: length bits, short-distance bits, or the
                       // distance bits of a near full match
  uint8_t distBits;    // bits of distExtra (the high part of a far distance)
  uint32_t extra;
  uint32_t distExtra;
};
constexpr uint8_t kNoLowSymbol = 0xFF;
constexpr uint8_t kLowRepeat = 16;
constexpr uint8_t kLowImplied = 0xFE;  // covered by an earlier repeat code

// The decoder's oldDist, lastDist and lastLength, kept in step with the symbols.
struct LzDistanceHistory {
  uint32_t oldDist[4] = {0, 0, 0, 0};
  uint32_t lastDist = 0;
  uint32_t lastLength = 0;
};

// Smallest length a full match at distance can code (the decoder adds 1 from 8 KB
// and 1 more from 256 KB).
inline uint32_t MinFullLength(uint32_t distance) {
  return 3 + (distance >= 0x2000) + (distance >= 0x40000);
}

// Index 0..3 of distance among the old distances, or -1.
inline int OldDistanceIndex(const LzDistanceHistory &h, uint32_t distance) {
  for (int i = 0; i < 4; i++)
    if (h.oldDist[i] == distance)
      return i;
  return -1;
}

// Whether the match can be coded in the current state: lengths 2..257; a new
// distance needs length 2 within 256 bytes or the full-match minimum.
inline bool CanCode(const LzDistanceHistory &h, uint32_t length, uint32_t distance) {
  if (length < 2 || length > 257 || distance == 0)
    return false;
  if (OldDistanceIndex(h, distance) >= 0)
    return true;
  if (length == 2)
    return distance <= 256;
  return length >= MinFullLength(distance);
}

// Codes a literal.
inline CodedSymbol LiteralSymbol(uint8_t byte) {
  CodedSymbol s{};
  s.main = byte;
  s.lowSymbol = kNoLowSymbol;
  return s;
}

// Codes a match (CanCode must hold) and updates the history as the decoder will.
CodedSymbol CodeMatch(LzDistanceHistory &history, uint32_t length, uint32_t distance);

// Slot of a length (coded value 0..255) in the length tables.
int LengthSlot(uint32_t coded);
// Slot of a distance − 1 in the distance table.
int DistanceSlot(uint32_t distanceMinusOne);

// Prices in 1/16 bits.
struct LzPrices {
  uint16_t main[kMainTableSize];
  uint16_t dist[kDistTableSize];
  uint16_t low[kLowDistTableSize];
  uint16_t rep[kRepLenTableSize];
  uint32_t averageLiteral;  // weighted by how often each literal came

  LzPrices();  // a flat guess before the first block
  // From the lengths of a block's tables (404, in the format's order) and the
  // counts of its main symbols.
  void FromLengths(const uint8_t *lengths, const uint32_t *mainCounts);
  uint32_t Literal(uint8_t byte) const { return main[byte]; }
  // Price of the match in the current state (CanCode must hold).
  uint32_t Match(const LzDistanceHistory &history, uint32_t length, uint32_t distance) const;
};
