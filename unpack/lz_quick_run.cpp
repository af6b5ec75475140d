// The quick path's run of LZ symbols: the decoder's hot loop. It produces exactly the
// bytes of DecodeLzSymbol<true>, one symbol after another, with the reader in a 64-bit
// word and the match state in locals (window stores may alias any member, so members
// would be reloaded after every byte written).
#include "unpack/lz_decoder.h"
#include "unpack/window_copy.h"

namespace {

// The match state that a run changes, held in locals for its length and given back
// when it ends.
struct RunState {
  // oldDist[0..3] as separate fields: indexed by a variable, an array would stay in
  // memory and cost a store per distance moved.
  uint32 dist0, dist1, dist2, dist3;
  uint32 lastDist;
  uint32 lastLength;
  uint32 prevLowDist;
  int lowDistRepCount;
};

// Refills the reader and decodes one symbol, as DecodeNumberQuick. The quick table is
// looked up in the bits held before the refill (the caller keeps at least kQuickBits of
// them), so that the lookup does not wait for the refill's load: the two run side by
// side, and a symbol costs the longer of them instead of both.
inline uint32 RefillAndDecode(BitBuffer64 &in, const DecodeTable &table) {
  uint32 entry = table.quickSymbol[in.bits >> (64 - kQuickBits)];
  in.Refill();
  if (__builtin_expect(entry != 0, 1)) {
    in.AddBits(entry & 15);
    return entry >> 4;
  }
  uint32 length;
  uint32 symbol = DecodeBits(table, in.GetBits(), &length);
  in.AddBits(length);
  return symbol;
}

static_assert(kLzTables.distBits[10] >= 4, "distance slots above 9 carry a low part of 4 bits");

// The distance of a full match, as Decompressor::ReadFullDistance. Refills first, then
// reads at most 15 + 14 + 15 bits.
inline uint32 ReadRunDistance(BitBuffer64 &in, RunState &s, const DecodeTable &distTable,
                              const DecodeTable &lowDistTable) {
  const LzFixedTables &t = kLzTables;
  uint32 slot = RefillAndDecode(in, distTable);
  uint32 distance = t.distBase[slot] + 1;
  uint32 bits = t.distBits[slot];
  if (slot <= 9) return distance + in.ReadField(bits);
  distance += in.ReadField(bits - 4) << 4;  // slots above 9 have at least 4 bits
  if (s.lowDistRepCount > 0) {
    s.lowDistRepCount--;
    return distance + s.prevLowDist;
  }
  uint32 low = DecodeNumberQuick(in, lowDistTable);
  if (low == 16) {
    s.lowDistRepCount = 15;
    return distance + s.prevLowDist;
  }
  s.prevLowDist = low;
  return distance + low;
}

inline void PushRunDistance(RunState &s, uint32 distance) {
  s.dist3 = s.dist2;
  s.dist2 = s.dist1;
  s.dist1 = s.dist0;
  s.dist0 = distance;
}

// Old distance n (0..3) moves to the front; the ones before it move back by one.
inline uint32 TakeOldDistance(RunState &s, uint32 n) {
  uint32 distance;
  switch (n) {
    case 0:
      return s.dist0;
    case 1:
      distance = s.dist1;
      break;
    case 2:
      distance = s.dist2;
      s.dist2 = s.dist1;
      break;
    default:
      distance = s.dist3;
      s.dist3 = s.dist2;
      s.dist2 = s.dist1;
      break;
  }
  s.dist1 = s.dist0;
  s.dist0 = distance;
  return distance;
}

}  // namespace

// As many symbols in a row as need none of the symbol loop's checks: the run goes on
// while the reader's next load lies at or before readBorder (so that a symbol never
// reads past the valid bytes the loop would refill first) and unpPtr is far enough
// from the window end and from wrPtr that no write-out is due and no match reaches the
// window end. The symbol at which the run starts has passed the loop's checks; when it
// lies too close to the window end or to wrPtr, it is decoded alone. A block end or a
// filter record ends the run and is handled as in DecodeLzSymbol.
//
// Bits per symbol: at most 15 + 5 before the distance of a full match, 15 + 14 + 15 for
// the distance, 15 + 15 + 5 for an old distance; one refill at the symbol and one
// before a full distance keep at least that many in the reader (56 after a refill), and
// at least 12 remain at the end of every symbol for the next lookup made before its
// refill.
bool Decompressor::DecodeLzRun() {
  uint32 pos = unpPtr;
  uint32 limit = kWindowSize - kMaxLzMatch;
  if (wrPtr > pos) {
    if (wrPtr - pos < kMaxLzMatch) return DecodeLzSymbol<false>();
    if (wrPtr - kMaxLzMatch < limit) limit = wrPtr - kMaxLzMatch;
  }
  if (pos > limit) return DecodeLzSymbol<false>();

  const LzFixedTables &t = kLzTables;
  const int border = readBorder;
  byte *const win = window;
  RunState s = {oldDist[0], oldDist[1], oldDist[2], oldDist[3], lastDist, lastLength, prevLowDist,
                lowDistRepCount};
  BitBuffer64 in(input);
  uint32 symbol;
  for (;;) {
    symbol = RefillAndDecode(in, mainTable);
    if (symbol < 256) {
      win[pos++] = static_cast<byte>(symbol);
    } else {
      uint32 length;
      uint32 distance;
      if (symbol >= kSymbolFullMatch) {
        uint32 slot = symbol - kSymbolFullMatch;
        length = t.lengthBase[slot] + 3u;
        length += in.ReadField(t.lengthBits[slot]);
        distance = ReadRunDistance(in, s, distTable, lowDistTable);
        length += static_cast<uint32>(distance >= 0x2000) + static_cast<uint32>(distance >= 0x40000);
        PushRunDistance(s, distance);
        s.lastDist = distance;
        s.lastLength = length;
      } else if (symbol >= kSymbolShortDistance) {
        uint32 slot = symbol - kSymbolShortDistance;
        distance = t.shortBase[slot] + 1u + in.ReadBits(t.shortBits[slot]);
        length = 2;
        PushRunDistance(s, distance);
        s.lastDist = distance;
        s.lastLength = length;
      } else if (symbol >= kSymbolOldDistance) {
        distance = TakeOldDistance(s, symbol - kSymbolOldDistance);
        uint32 slot = DecodeNumberQuick(in, repLenTable);
        length = t.lengthBase[slot] + 2u;
        length += in.ReadField(t.lengthBits[slot]);
        s.lastDist = distance;
        s.lastLength = length;
      } else if (symbol == kSymbolRepeat) {
        length = s.lastLength;
        distance = s.lastDist;
      } else {
        break;  // a filter record or a block end
      }
      // The destination ends before the window end (pos <= limit); the source may
      // start before the window start, and then usually lies whole at the window top,
      // above the destination.
      uint32 from = (pos - distance) & kWindowMask;
      if (pos >= distance) {
        CopyUnmasked(win + pos, length, distance);
        pos += length;
      } else if (from + length <= kWindowSize && from >= pos + length) {
        CopyDisjoint(win + pos, win + from, length);
        pos += length;
      } else {
        for (uint32 end = pos + length; pos < end; pos++) win[pos] = win[(pos - distance) & kWindowMask];
      }
    }
    if (static_cast<int>(in.LoadOffset()) > border || pos > limit) {
      symbol = 0;
      break;
    }
  }
  unpPtr = pos;
  in.StoreTo(input);
  oldDist[0] = s.dist0;
  oldDist[1] = s.dist1;
  oldDist[2] = s.dist2;
  oldDist[3] = s.dist3;
  lastDist = s.lastDist;
  lastLength = s.lastLength;
  prevLowDist = s.prevLowDist;
  lowDistRepCount = s.lowDistRepCount;
  if (symbol == kSymbolFilter) return ReadFilterLz();
  if (symbol == kSymbolEndOfBlock) return ReadBlockEnd();
  return true;
}
