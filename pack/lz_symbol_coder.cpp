/*
 * Turns matches into the format's coded symbols and prices them, both following the same order of
 * preference: repeat of the last match, an old distance, a short length-2 match, then a full
 * match. CodeMatch also moves the distance history exactly as the decoder will, so it must be
 * called once per emitted match, in stream order. LzPrices::Match only reads the history, so the
 * parser can price candidates before committing to one. Prices start as a flat guess and are later
 * set from the last block's code lengths by FromLengths.
 */
#include "pack/lz_symbol_coder.h"

namespace {

// Lookup of the length slot for coded lengths 0..255.
struct LengthSlots {
  uint8_t slot[256];
  // The slot for v is the last s whose lengthBase[s+1] is not above v. Because s never moves back,
  // one pass fills the whole table, and s stops at 27.
  constexpr LengthSlots() : slot() {
    int s = 0;
    for (int v = 0; v < 256; v++) {
      while (s < 27 && kLzTables.lengthBase[s + 1] <= v)
        s++;
      slot[v] = static_cast<uint8_t>(s);
    }
  }
};
constexpr LengthSlots kLengthSlots;

// Shifts the old distances down and drops oldDist[3]. The new distance becomes both the newest old
// distance and the target of the repeat symbol.
void PushDistance(LzDistanceHistory &h, uint32_t distance, uint32_t length) {
  h.oldDist[3] = h.oldDist[2];
  h.oldDist[2] = h.oldDist[1];
  h.oldDist[1] = h.oldDist[0];
  h.oldDist[0] = distance;
  h.lastDist = distance;
  h.lastLength = length;
}

CodedSymbol Blank(uint32_t main) {
  CodedSymbol s{};
  s.main = static_cast<uint16_t>(main);
  // Every other field stays zero; kNoLowSymbol marks that the symbol has no low-distance part.
  s.lowSymbol = kNoLowSymbol;
  return s;
}

}  // namespace

// coded must lie in 0..255, the table's size; nothing here checks it.
int LengthSlot(uint32_t coded) { return kLengthSlots.slot[coded]; }

int DistanceSlot(uint32_t d) {
  // Slots 0..3 are 0..3; then two slots per power of two up to 2^17; then the
  // fixed steps of 64 KB and 256 KB.
  if (d < 4)
    return static_cast<int>(d);
  if (d < 0x20000) {
    // Example: d=5 gives top 2 and bit (5>>1)&1=0, so slot 4; d=6 gives slot 5; d=0x1FFFF gives
    // slot 33. Slots 34..47 then cover distances below 0x100000.
    int top = 31 - __builtin_clz(d);  // 2..16
    return 2 * top + static_cast<int>((d >> (top - 1)) & 1);
  }
  if (d < 0x100000)
    return 34 + static_cast<int>((d - 0x20000) >> 16);
  return 48 + static_cast<int>((d - 0x100000) >> 18);
}

CodedSymbol CodeMatch(LzDistanceHistory &h, uint32_t length, uint32_t distance) {
  // The lastLength check keeps a zero history from matching before any match has been coded.
  if (h.lastLength != 0 && length == h.lastLength && distance == h.lastDist)
    return Blank(kSymbolRepeat);
  int old = OldDistanceIndex(h, distance);
  // The found entry moves to the front and those above it shift down one place. Example:
  // {10,20,30,40} with distance 30 (index 2) becomes {30,10,20,40}.
  if (old >= 0) {
    CodedSymbol s = Blank(kSymbolOldDistance + old);
    for (int i = old; i > 0; i--)
      h.oldDist[i] = h.oldDist[i - 1];
    h.oldDist[0] = distance;
    h.lastDist = distance;
    h.lastLength = length;
    // Old-distance lengths are coded from 2 through the repeat-length table, so lenSymbol carries
    // that table's slot.
    int slot = LengthSlot(length - 2);
    s.lenSymbol = static_cast<uint8_t>(slot);
    s.extraBits = kLzTables.lengthBits[slot];
    s.extra = length - 2 - kLzTables.lengthBase[slot];
    return s;
  }
  if (length == 2) {
    uint32_t d = distance - 1;
    // Picks the highest slot whose shortBase is not above d. CanCode guarantees distance ≤ 256
    // here.
    int slot = 7;
    while (kLzTables.shortBase[slot] > d)
      slot--;
    CodedSymbol s = Blank(kSymbolShortDistance + slot);
    s.extraBits = kLzTables.shortBits[slot];
    s.extra = d - kLzTables.shortBase[slot];
    PushDistance(h, distance, 2);
    return s;
  }
  // The coded length drops the distance-dependent minimum. Example: distance 0x3000 has minimum 4,
  // so length 10 is coded as 6.
  uint32_t coded = length - MinFullLength(distance);
  int lslot = LengthSlot(coded);
  CodedSymbol s = Blank(kSymbolFullMatch + lslot);
  s.extraBits = kLzTables.lengthBits[lslot];
  s.extra = coded - kLzTables.lengthBase[lslot];
  uint32_t d = distance - 1;
  int dslot = DistanceSlot(d);
  s.distSymbol = static_cast<uint8_t>(dslot);
  uint32_t dextra = d - kLzTables.distBase[dslot];
  int bits = kLzTables.distBits[dslot];
  // Slots up to 9 carry all their extra bits raw. Farther slots split off the low 4 bits as a
  // separate symbol, so dextra 0x135 gives distExtra 0x13 and lowSymbol 5.
  if (dslot <= 9) {
    s.distBits = static_cast<uint8_t>(bits);
    s.distExtra = dextra;
  } else {
    s.distBits = static_cast<uint8_t>(bits - 4);
    s.distExtra = dextra >> 4;
    s.lowSymbol = static_cast<uint8_t>(dextra & 15);
  }
  PushDistance(h, distance, length);
  return s;
}

LzPrices::LzPrices() {
  for (uint32_t i = 0; i < kMainTableSize; i++)
    main[i] = 16 * (i < 256 ? 8 : 9);
  for (uint32_t i = 0; i < kDistTableSize; i++)
    dist[i] = 16 * 6;
  for (uint32_t i = 0; i < kLowDistTableSize; i++)
    low[i] = 16 * 4;
  for (uint32_t i = 0; i < kRepLenTableSize; i++)
    rep[i] = 16 * 4;
  averageLiteral = 16 * 8;
}

void LzPrices::FromLengths(const uint8_t *lengths, const uint32_t *mainCounts) {
  // A symbol the last block did not use may well come now: price it as a long code.
  auto price = [](uint8_t len, uint32_t unused) -> uint16_t { return len != 0 ? 16 * len : 16 * unused; };
  uint64_t literalSum = 0, literals = 0;
  for (uint32_t i = 0; i < kMainTableSize; i++) {
    main[i] = price(lengths[i], i < 256 ? 12 : 11);
    if (i < 256) {
      literalSum += uint64_t{mainCounts[i]} * main[i];
      literals += mainCounts[i];
    }
  }
  // The lengths array holds the main, distance, low and repeat-length tables back to back, in that
  // order.
  for (uint32_t i = 0; i < kDistTableSize; i++)
    dist[i] = price(lengths[kMainTableSize + i], 9);
  for (uint32_t i = 0; i < kLowDistTableSize; i++)
    low[i] = price(lengths[kMainTableSize + kDistTableSize + i], 6);
  for (uint32_t i = 0; i < kRepLenTableSize; i++)
    rep[i] = price(lengths[kMainTableSize + kDistTableSize + kLowDistTableSize + i], 7);
  // When the block had no literals, averageLiteral falls back to 8 bits.
  averageLiteral = literals != 0 ? static_cast<uint32_t>(literalSum / literals) : 16 * 8;
}

uint32_t LzPrices::Match(const LzDistanceHistory &h, uint32_t length, uint32_t distance) const {
  // This follows CodeMatch's order, so the price is that of the symbol CodeMatch would emit; a
  // repeat costs only its main symbol.
  if (h.lastLength != 0 && length == h.lastLength && distance == h.lastDist)
    return main[kSymbolRepeat];
  int old = OldDistanceIndex(h, distance);
  if (old >= 0) {
    int slot = LengthSlot(length - 2);
    return main[kSymbolOldDistance + old] + rep[slot] + 16u * kLzTables.lengthBits[slot];
  }
  if (length == 2) {
    uint32_t d = distance - 1;
    int slot = 7;
    while (kLzTables.shortBase[slot] > d)
      slot--;
    return main[kSymbolShortDistance + slot] + 16u * kLzTables.shortBits[slot];
  }
  int lslot = LengthSlot(length - MinFullLength(distance));
  int dslot = DistanceSlot(distance - 1);
  uint32_t price = main[kSymbolFullMatch + lslot] + 16u * kLzTables.lengthBits[lslot] + dist[dslot];
  int bits = kLzTables.distBits[dslot];
  if (dslot <= 9)
    return price + 16u * bits;
  // The low symbol is not known yet, so half of low[0] plus half of low[8] stands in for its
  // price.
  return price + 16u * (bits - 4) + low[0] / 2 + low[8] / 2;
}
