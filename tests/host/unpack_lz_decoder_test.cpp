// The LZ decoder on streams built symbol by symbol: each symbol class, block ends and
// code tables, solid continuation, the destination clamp, filter records as far as
// they are parsed and queued, the switch into a PPM block, and corrupt streams. Every
// stream is decoded through the quick and the exact path, which must agree.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lz_stream_builder.h"
#include "unpack/bit_input.h"

namespace {

// What the decoder should write: a 4 MB window that starts zeroed, with literals and
// byte-by-byte copies.
class ReferenceOutput {
 public:
  ReferenceOutput() : window(kWindowSize, 0) {}
  void Literal(uint8_t b) { Put(b); }
  void Literals(const std::string &text) {
    for (char c : text) Put(static_cast<uint8_t>(c));
  }
  void Copy(uint32_t length, uint32_t distance) {
    for (uint32_t i = 0; i < length; i++) Put(window[(pos - distance) & kWindowMask]);
  }
  Bytes out;

 private:
  void Put(uint8_t b) {
    window[pos] = b;
    pos = (pos + 1) & kWindowMask;
    out.push_back(b);
  }
  std::vector<uint8_t> window;
  uint32_t pos = 0;
};

// One decoder on each path, fed the same entries; their outputs must agree. Decoders
// kept from entry to entry keep their window, so both see the same history.
struct BothPaths {
  Bytes Decode(const Bytes &packed, int64 destUnpSize, bool solid = false, int version = 29) {
    Bytes a = quick.Decode(packed, destUnpSize, solid, version);
    Bytes b = exact.Decode(packed, destUnpSize, solid, version);
    EXPECT_EQ(a, b) << "quick and exact paths differ";
    return a;
  }
  DecoderHarness quick{false};
  DecoderHarness exact{true};
};

// Decodes one entry with a new decoder (zeroed window) on each path.
Bytes DecodeBoth(const Bytes &packed, int64 destUnpSize, int version = 29) {
  return BothPaths().Decode(packed, destUnpSize, false, version);
}

// Entries decoded one after another by one decoder on each path.
struct Entry {
  Bytes packed;
  int64 destUnpSize;
  bool solid;
};

std::vector<Bytes> DecodeSequenceBoth(const std::vector<Entry> &entries) {
  BothPaths both;
  std::vector<Bytes> outputs;
  for (const Entry &e : entries) outputs.push_back(both.Decode(e.packed, e.destUnpSize, e.solid));
  return outputs;
}

Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// ---- Symbol classes -------------------------------------------------------------

TEST(LzSymbols, LiteralsOfEveryByteValue) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  Bytes expected;
  for (int b = 0; b < 256; b++) {
    w.Literal(static_cast<uint8_t>(b));
    expected.push_back(static_cast<uint8_t>(b));
  }
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(w.Finish(), 256), expected);
}

TEST(LzSymbols, RepeatBeforeAnyMatchCopiesNothing) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  w.Main(258);  // lastLength is 0
  w.Literal('x');
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(w.Finish(), 1), Text("x"));
}

TEST(LzSymbols, ShortDistanceOneThenRepeatRecopiesTheSameBytes) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  w.Literals("ab");
  w.Main(263);   // short slot 0: base 0
  w.Bits(0, 2);  // extra 0: distance 1, length 2
  w.Main(258);   // repeat: length 2, distance 1
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(w.Finish(), 6), Text("abbbbb"));
}

TEST(LzSymbols, ShortDistancesInEverySlot) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  ReferenceOutput ref;
  for (int i = 0; i < 300; i++) {
    w.Literal(static_cast<uint8_t>(i * 7 + 3));
    ref.Literal(static_cast<uint8_t>(i * 7 + 3));
  }
  // The first and last distance of each slot: 1,4 | 5,8 | 9,16 | 17,32 | 33,64 |
  // 65,128 | 129,192 | 193,256.
  for (uint32_t d : {1u, 4u, 5u, 8u, 9u, 16u, 17u, 32u, 33u, 64u, 65u, 128u, 129u, 192u, 193u, 256u}) {
    w.ShortMatch(d);
    ref.Copy(2, d);
  }
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(w.Finish(), static_cast<int64>(ref.out.size())), ref.out);
}

TEST(LzSymbols, OldDistancesRotateAndTakeEveryRepeatLengthSlot) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  ReferenceOutput ref;
  for (int i = 0; i < 400; i++) {
    w.Literal(static_cast<uint8_t>(i * 13));
    ref.Literal(static_cast<uint8_t>(i * 13));
  }
  // Four distances pushed by full matches: oldDist = 40, 30, 20, 10 (newest first).
  for (uint32_t d : {10u, 20u, 30u, 40u}) {
    w.FullMatch(3, d);
    ref.Copy(3, d);
  }
  std::vector<uint32_t> old = {40, 30, 20, 10};
  const LzFixedTables &t = kLzTables;
  for (uint32_t slot = 0; slot < 28; slot++) {
    uint32_t n = slot % 4;
    uint32_t extra = (1u << t.lengthBits[slot]) - 1;  // the longest of the slot
    w.Main(259 + n);
    w.Rep(slot);
    w.Bits(extra, t.lengthBits[slot]);
    uint32_t d = old[n];
    old.erase(old.begin() + n);
    old.insert(old.begin(), d);
    uint32_t length = t.lengthBase[slot] + 2 + extra;
    ref.Copy(length, d);
    // The repeat symbol copies the same length and distance again.
    if (slot % 7 == 0) {
      w.Main(258);
      ref.Copy(length, d);
    }
  }
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(w.Finish(), static_cast<int64>(ref.out.size())), ref.out);
}

TEST(LzSymbols, FullMatchLengthGrowsByOneFrom0x2000AndByTwoFrom0x40000) {
  // Each match codes length slot 0 (3 bytes); the window before the first byte is
  // zeros, so only the number of bytes tells the bonus.
  struct Case {
    uint32_t distance;
    size_t bytes;
  } cases[] = {{0x1FFF, 3}, {0x2000, 4}, {0x3FFFF, 4}, {0x40000, 5}, {kWindowSize, 5}};
  for (const Case &c : cases) {
    LzStreamWriter w;
    w.Tables(DefaultLengths());
    w.Literal('q');
    w.Main(271);  // length slot 0, no extra bits
    const LzFixedTables &t = kLzTables;
    uint32_t d = c.distance - 1;
    int slot = 59;
    while (t.distBase[slot] > d) slot--;
    w.Dist(slot);
    uint32_t extra = d - t.distBase[slot];
    if (slot <= 9) {
      w.Bits(extra, t.distBits[slot]);
    } else {
      if (t.distBits[slot] > 4) w.Bits(extra >> 4, t.distBits[slot] - 4);
      w.Low(extra & 15);
    }
    w.EndOfEntry(false);
    Bytes out = DecodeBoth(w.Finish(), 100);
    ASSERT_EQ(out.size(), 1 + c.bytes) << "distance " << c.distance;
    // All sources lie in the zeroed window (distance 4194304 is the position itself).
    for (size_t i = 1; i < out.size(); i++) EXPECT_EQ(out[i], 0) << "distance " << c.distance;
  }
}

TEST(LzSymbols, FullMatchesOverEveryDistanceSlotOfTheHistory) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  ReferenceOutput ref;
  std::mt19937 rng(36);
  for (int i = 0; i < 70000; i++) {
    uint8_t b = static_cast<uint8_t>(rng());
    w.Literal(b);
    ref.Literal(b);
  }
  const LzFixedTables &t = kLzTables;
  for (int slot = 0; slot < 36; slot++) {
    for (uint32_t d : {t.distBase[slot] + 1, t.distBase[slot] + (1u << t.distBits[slot])}) {
      uint32_t length = 3 + (d % 200) + (d >= 0x2000 ? 1 : 0) + (d >= 0x40000 ? 1 : 0);
      w.FullMatch(length, d);
      ref.Copy(length, d);
    }
  }
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(w.Finish(), static_cast<int64>(ref.out.size())), ref.out);
}

TEST(LzSymbols, LowDistanceRepeatCodeReusesTheLowPartForFifteenMoreDistances) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  ReferenceOutput ref;
  for (int i = 0; i < 1000; i++) {
    w.Literal(static_cast<uint8_t>(i * 31 + i / 256));
    ref.Literal(static_cast<uint8_t>(i * 31 + i / 256));
  }
  // Slot 16 (base 256, 7 bits: 3 high bits, then the low part).
  auto far = [&](uint32_t high, int lowSymbol, uint32_t lowValue) {
    w.Main(271);  // length 3
    w.Dist(16);
    w.Bits(high, 3);
    if (lowSymbol >= 0) w.Low(static_cast<uint32_t>(lowSymbol));
    ref.Copy(3, 256 + 1 + high * 16 + lowValue);
  };
  far(1, 9, 9);             // explicit low part 9
  far(2, 16, 9);            // code 16: reuse 9, and for the next 15 distances
  for (int i = 0; i < 15; i++) far(static_cast<uint32_t>(i % 8), -1, 9);
  far(3, 4, 4);             // the 17th reads a low code again
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(w.Finish(), static_cast<int64>(ref.out.size())), ref.out);
}

TEST(LzSymbols, DistanceBeyondTheDecodedBytesCopiesTheZeroedWindow) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  w.Literals("abc");
  w.FullMatch(10, 100);
  w.EndOfEntry(false);
  Bytes expected = Text("abc");
  expected.resize(13, 0);
  EXPECT_EQ(DecodeBoth(w.Finish(), 13), expected);
}

// More than 4 MB: runs of 258-byte matches around the window end, then matches
// whose destination and whose source cross it.
TEST(LzSymbols, MatchesCrossingTheWindowEndWrapSourceAndDestination) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  ReferenceOutput ref;
  for (int i = 0; i < 1000; i++) {
    w.Literal(static_cast<uint8_t>(i % 251));
    ref.Literal(static_cast<uint8_t>(i % 251));
  }
  size_t size = 1000;
  while (size < kWindowSize - 300) {
    w.FullMatch(258, 1000);
    ref.Copy(258, 1000);
    size += 258;
  }
  for (int i = 0; size + i < kWindowSize - 5; i++) {
    w.Literal(static_cast<uint8_t>(i));
    ref.Literal(static_cast<uint8_t>(i));
  }
  size = kWindowSize - 5;
  w.FullMatch(40, 7);       // destination crosses the end
  ref.Copy(40, 7);
  w.FullMatch(100, 60);     // source crosses the end
  ref.Copy(100, 60);
  w.FullMatch(200, 3000);   // a long source from before the end
  ref.Copy(200, 3000);
  w.EndOfEntry(false);
  Bytes out = DecodeBoth(w.Finish(), static_cast<int64>(ref.out.size()));
  ASSERT_EQ(out.size(), ref.out.size());
  EXPECT_TRUE(out == ref.out);
}

// Distances of almost the whole window reach the bytes just ahead of the destination:
// the source lies at the window top (before the first wrap: old zeros) and, for a
// distance close enough to 4 MB, overlaps the destination from ahead, where a copy
// by words of a stretch that seemed disjoint would read bytes it had just written.
TEST(LzSymbols, DistancesNearTheWindowSizeReadAheadOfTheDestination) {
  struct Case {
    uint32_t length;
    uint32_t distance;
  };
  const Case cases[] = {{20, kWindowSize - 3},  {260, kWindowSize - 7}, {9, kWindowSize},
                        {40, kWindowSize - 40}, {40, kWindowSize - 41}, {100, 5000}};
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  ReferenceOutput ref;
  for (int i = 0; i < 300; i++) {
    w.Literal(static_cast<uint8_t>(i * 7));
    ref.Literal(static_cast<uint8_t>(i * 7));
  }
  for (const Case &c : cases) {
    w.FullMatch(c.length, c.distance);
    ref.Copy(c.length, c.distance);
    w.Literals("xy");
    ref.Literals("xy");
  }
  w.EndOfEntry(false);
  Bytes out = DecodeBoth(w.Finish(), static_cast<int64>(ref.out.size()));
  EXPECT_TRUE(out == ref.out);
}

TEST(LzSymbols, EmptyEntryIsTablesAndTheEnd) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(w.Finish(), 0), Bytes());
}

TEST(LzSymbols, VersionsOtherThan29And36DecodeNothing) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  w.Literals("hello");
  w.EndOfEntry(false);
  Bytes packed = w.Finish();
  BothPaths both;
  EXPECT_EQ(both.Decode(packed, 5, false, 36), Text("hello"));
  for (int version : {0, 15, 20, 26, 28, 30, 37})
    EXPECT_EQ(both.Decode(packed, 5, false, version), Bytes()) << version;
}

// ---- Destination size ----------------------------------------------------------

TEST(LzDestination, OutputIsCutAtDestUnpSizeAndDecodingStopsAfterTheNextFlush) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  w.Literal('r');
  const int matches = 20000;  // 5.2 MB in all
  for (int i = 0; i < matches; i++) w.FullMatch(258, 1);
  w.EndOfEntry(false);
  Bytes packed = w.Finish();
  for (bool exact : {false, true}) {
    DecoderHarness h(exact);
    Bytes out = h.Decode(packed, 1000);
    EXPECT_EQ(out, Bytes(1000, 'r'));
    // The first flush comes when the window is nearly full; the entry ends there.
    EXPECT_GT(h.decoder.writtenFileSize, 1000);
    EXPECT_LT(h.decoder.writtenFileSize, static_cast<int64>(kWindowSize));
  }
}

TEST(LzDestination, ShortDestUnpSizeStillDecodesWhatFits) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  w.Literals("0123456789");
  w.EndOfEntry(false);
  Bytes packed = w.Finish();
  EXPECT_EQ(DecodeBoth(packed, 4), Text("0123"));
  EXPECT_EQ(DecodeBoth(packed, 0), Bytes());
  EXPECT_EQ(DecodeBoth(packed, 50), Text("0123456789"));
}

// ---- Block ends and code tables --------------------------------------------------

TEST(LzTables, RelativeTablesAddToThePreviousLengths) {
  LzLengths first = DefaultLengths();
  LzLengths second = first;
  // 'a' becomes a 3-bit code, the rest of the literals move to 10 bits; the deltas
  // (3 - 9) mod 16 and (10 - 9) are coded against the old lengths.
  for (int i = 0; i < 256; i++) second[i] = 10;
  second['a'] = 3;
  LzStreamWriter w;
  w.Tables(first);
  w.Literals("ab");
  w.EndOfBlock();
  w.Tables(second, true);
  w.Literals("aaba");
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(w.Finish(), 6), Text("abaaba"));
}

// A table header written field by field with its own bit-length code, so that every
// run code (16..19) appears, then "tables" and a match.
//   bit lengths: symbols 0, 5, 6, 9, 16, 17, 18, 19 have 3 bits (a complete code);
//   the zeros between them are sent as zero runs (15, Z) and as plain nibbles.
Bytes HandTableStream(bool repeatFirst, bool zeroRunPastEnd) {
  BitWriter w;
  w.Put(0, 1);  // LZ block
  w.Put(0, 1);  // fresh table
  w.Put(3, 4);  // symbol 0: 3
  w.Put(15, 4);
  w.Put(2, 4);  // symbols 1..4: a run of 2 + 2 zeros
  w.Put(3, 4);  // symbol 5
  w.Put(3, 4);  // symbol 6
  w.Put(0, 4);  // symbol 7
  w.Put(0, 4);  // symbol 8
  w.Put(3, 4);  // symbol 9
  w.Put(15, 4);
  w.Put(4, 4);  // symbols 10..15: a run of 4 + 2 zeros
  for (int s = 16; s < 20; s++) w.Put(3, 4);
  std::vector<uint8_t> bitLengths(kBitLenTableSize, 0);
  for (int s : {0, 5, 6, 9, 16, 17, 18, 19}) bitLengths[s] = 3;
  HuffmanCode code(bitLengths);

  LzLengths l{};
  size_t i = 0;
  auto plain = [&](uint32_t len, int times) {
    for (int k = 0; k < times; k++) {
      code.Write(w, len);  // old lengths are 0: the symbol is the length
      l[i++] = static_cast<uint8_t>(len);
    }
  };
  if (repeatFirst) {
    code.Write(w, 16);  // repeat the previous length: there is none
    w.Put(0, 3);
  }
  // Main table, 299 lengths of 9: one plain 9, then 17 (11 + 127 = 138 repeats),
  // 17 (11 + 106 = 117), 16 (3 + 7 = 10), and 33 plain.
  plain(9, 1);
  code.Write(w, 17);
  w.Put(127, 7);
  code.Write(w, 17);
  w.Put(106, 7);
  code.Write(w, 16);
  w.Put(7, 3);
  for (int k = 0; k < 138 + 117 + 10; k++) l[i++] = 9;
  plain(9, 33);
  // Distance table: 30 slots of 6 bits, then zeros for the other 30 and the first
  // low-distance symbol: 19 (11 + 7 = 18), 18 (3 + 7 = 10), 18 (3 + 0 = 3).
  plain(6, 30);
  code.Write(w, 19);
  w.Put(7, 7);
  code.Write(w, 18);
  w.Put(7, 3);
  code.Write(w, 18);
  w.Put(0, 3);
  i += 31;
  // Low distances 1..16: 5 bits. Repeat lengths: 5 bits, or 21 of them and a zero
  // run of 11 + 100 that stops at the end of the 404 lengths.
  plain(5, 16);
  if (zeroRunPastEnd) {
    plain(5, 21);
    code.Write(w, 19);
    w.Put(100, 7);
  } else {
    plain(5, 28);
  }
  LzStreamWriter s;
  s.w = w;
  s.SetTables(l);
  s.Literals("tables");
  s.FullMatch(3, 6);
  s.EndOfEntry(false);
  return s.Finish();
}

TEST(LzTables, RunCodesSixteenToNineteenAndAZeroRunPastTheEnd) {
  for (bool pastEnd : {false, true}) {
    Bytes packed = HandTableStream(false, pastEnd);
    EXPECT_EQ(DecodeBoth(packed, 9), Text("tablestab")) << "zero run past the end: " << pastEnd;
  }
}

TEST(LzTables, RepeatCodeAsTheFirstLengthIsCorrupt) {
  Bytes packed = HandTableStream(true, false);
  EXPECT_EQ(DecodeBoth(packed, 9), Bytes());
}

TEST(LzTables, BitLengthFifteenAndAZeroRunCutAtTwenty) {
  BitWriter w;
  w.Put(0, 2);  // LZ block, fresh table
  // Bit lengths: symbol 0 has 15 (sent as 15, 0), symbol 1 has 1, symbols 2 and 3
  // have 15; then 15 with Z = 15 asks for 17 zeros, of which the 16 symbols left
  // take 16.
  w.Put(15, 4);
  w.Put(0, 4);  // symbol 0: 15
  w.Put(1, 4);  // symbol 1: 1
  w.Put(15, 4);
  w.Put(0, 4);  // symbol 2: 15
  w.Put(15, 4);
  w.Put(0, 4);  // symbol 3: 15
  w.Put(15, 4);
  w.Put(15, 4);  // symbols 4..19: zeros
  std::vector<uint8_t> bitLengths(kBitLenTableSize, 0);
  bitLengths[0] = 15;
  bitLengths[1] = 1;
  bitLengths[2] = 15;
  bitLengths[3] = 15;
  HuffmanCode bits(bitLengths);
  // 404 lengths: symbol 1 (length 1) for 'A' only, all others 0 through symbol 0 (15 bits each).
  LzLengths l{};
  for (size_t i = 0; i < kHuffTableSize; i++) {
    uint32_t len = (i == 'A' || i == 256) ? 1 : 0;
    bits.Write(w, len);
    l[i] = static_cast<uint8_t>(len);
  }
  LzStreamWriter s;
  s.w = w;
  s.SetTables(l);
  s.Literals("AAA");
  s.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(s.Finish(), 3), Text("AAA"));
}

// The check after the lengths is on bytes: tables whose last bits lie in the byte at
// the end of the data are taken (the loop then decodes the invented zeros, literal 0,
// until it has passed the data); tables that need more bytes are not, and the entry
// ends with nothing.
TEST(LzTables, TablesReadPastTheDataAreNotTaken) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  ASSERT_NE(w.w.BitCount() % 8, 0u) << "the header must end inside a byte";
  Bytes packed = w.Finish();
  BothPaths both;
  for (size_t cut : {packed.size(), packed.size() - 1}) {
    Bytes out = both.Decode(Bytes(packed.begin(), packed.begin() + cut), 100);
    EXPECT_FALSE(out.empty()) << "cut at " << cut;
    EXPECT_EQ(out, Bytes(out.size(), 0)) << "cut at " << cut;
  }
  for (size_t cut : {packed.size() - 2, packed.size() / 2, size_t{1}, size_t{0}})
    EXPECT_EQ(both.Decode(Bytes(packed.begin(), packed.begin() + cut), 100), Bytes()) << "cut at " << cut;
}

TEST(LzTables, NewTablesAfterABlockEndSwitchCodesMidEntry) {
  LzLengths second = DefaultLengths();
  for (size_t i = 256; i < kMainTableSize; i++) second[i] = 0;
  second[256] = 2;  // half of the code space for literals, a quarter for 256
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  w.Literals("first ");
  w.EndOfBlock();
  w.Tables(second);
  w.Literals("second");
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeBoth(w.Finish(), 12), Text("first second"));
}

// ---- Solid continuation -------------------------------------------------------

TEST(LzSolid, TableFlagDecidesWhetherTheNextSolidEntryReadsTables) {
  // Entry 1 ends with the flag clear: entry 2 starts with symbols, matching into
  // entry 1; entry 2 ends with the flag set: entry 3 starts with a table header.
  LzStreamWriter e1;
  e1.Tables(DefaultLengths());
  e1.Literals("solid data ");
  e1.EndOfEntry(false);
  LzStreamWriter e2;
  e2.SetTables(DefaultLengths());
  e2.FullMatch(5, 11);  // "solid"
  e2.ShortMatch(6);     // "d " two bytes back... distance 6 within "solid"
  e2.EndOfEntry(true);
  LzStreamWriter e3;
  LzLengths third = DefaultLengths();
  third['!'] = 2;
  e3.Tables(third);
  e3.Literal('!');
  e3.Main(258);  // repeat of entry 2's last match (length 2, distance 6)
  e3.EndOfEntry(false);
  std::vector<Bytes> out = DecodeSequenceBoth({{e1.Finish(), 11, false}, {e2.Finish(), 7, true},
                                               {e3.Finish(), 3, true}});
  ReferenceOutput ref;
  ref.Literals("solid data ");
  ref.Copy(5, 11);
  ref.Copy(2, 6);
  ref.Literal('!');
  ref.Copy(2, 6);
  EXPECT_EQ(out[0], Text("solid data "));
  EXPECT_EQ(out[1], Bytes(ref.out.begin() + 11, ref.out.begin() + 18));
  EXPECT_EQ(out[2], Bytes(ref.out.begin() + 18, ref.out.end()));
}

TEST(LzSolid, NonSolidEntryForgetsDistancesAndNeedsTables) {
  LzStreamWriter e1;
  e1.Tables(DefaultLengths());
  e1.Literals("xyzxyz");
  e1.FullMatch(3, 3);
  e1.EndOfEntry(false);
  // Not solid: the same symbols without a table header read the first bits as a
  // header, and old distance 0 is 0 after the reset.
  LzStreamWriter e2;
  e2.Tables(DefaultLengths());
  e2.Literal('k');
  e2.Main(259);  // oldDist[0] = 0: copies each byte onto itself
  e2.Rep(0);     // length 2
  e2.Literal('m');
  e2.EndOfEntry(false);
  std::vector<Bytes> out = DecodeSequenceBoth({{e1.Finish(), 9, false}, {e2.Finish(), 4, false}});
  EXPECT_EQ(out[0], Text("xyzxyzxyz"));
  // Window positions 1 and 2 still hold entry 1's 'y' and 'z' (the window is kept).
  EXPECT_EQ(out[1], Text("kyzm"));
}

// ---- Filter records (parsed and queued; the programs are not run here) ----------

// A record for symbol 257 with a new filter: flags, block start, length, program.
// The program's check byte does not match its text, so it does nothing and the
// block is written as it is.
void WriteFilterRecord(LzStreamWriter &w, const Bytes &body, uint32_t flags) {
  w.Main(257);
  uint32_t size = static_cast<uint32_t>(body.size());
  if (size <= 6) {
    w.Bits(flags | (size - 1), 8);
  } else if (size < 7 + 256) {
    w.Bits(flags | 6, 8);
    w.Bits(size - 7, 8);
  } else {
    w.Bits(flags | 7, 8);
    w.Bits(size, 16);
  }
  for (uint8_t b : body) w.Bits(b, 8);
}

// Variable-length numbers of records: 4-bit (00), 8-bit (01), 16-bit (10).
void PutVmNumber(BitWriter &w, uint32_t v) {
  if (v < 16) {
    w.Put(0, 2);
    w.Put(v, 4);
  } else if (v < 256) {
    w.Put(1, 2);
    w.Put(v, 8);
  } else {
    w.Put(2, 2);
    w.Put(v, 16);
  }
}

Bytes RecordBody(uint32_t start, uint32_t length, bool withRegisters, bool withUserData, bool withCode) {
  BitWriter b;
  PutVmNumber(b, 1);       // filter index 1 (new: the table is empty)
  PutVmNumber(b, start);   // block start from the current position
  PutVmNumber(b, length);  // block length
  if (withRegisters) {
    b.Put(0b0000101, 7);  // R0 and R2
    PutVmNumber(b, 300);
    PutVmNumber(b, 7);
  }
  if (withCode) {
    PutVmNumber(b, 3);    // code size
    b.Put(0x55, 8);       // check byte: XOR of the rest is 0x01 ^ 0x02 = 3
    b.Put(0x01, 8);
    b.Put(0x02, 8);
  }
  if (withUserData) {
    PutVmNumber(b, 5);
    for (int i = 0; i < 5; i++) b.Put(0xA0 + i, 8);
  }
  b.AlignToByte();
  return b.bytes;
}

TEST(LzFilterRecords, RecordIsParsedAndTheStreamGoesOnAfterIt) {
  for (bool registers : {false, true}) {
    for (bool userData : {false, true}) {
      LzStreamWriter w;
      w.Tables(DefaultLengths());
      w.Literals("head");
      WriteFilterRecord(w, RecordBody(2, 10, registers, userData, true),
                        0x80 | 0x20 | (registers ? 0x10 : 0) | (userData ? 0x08 : 0));
      w.Literals("0123456789tail");
      w.EndOfEntry(false);
      EXPECT_EQ(DecodeBoth(w.Finish(), 18), Text("head0123456789tail"))
          << "registers " << registers << " user data " << userData;
    }
  }
}

TEST(LzFilterRecords, LongRecordBodiesUseTheByteAndWordLengthForms) {
  for (size_t padding : {size_t{0}, size_t{40}, size_t{300}}) {
    Bytes body = RecordBody(0, 4, false, false, true);
    body.resize(body.size() + padding, 0xEE);  // bytes the parse never reaches
    LzStreamWriter w;
    w.Tables(DefaultLengths());
    WriteFilterRecord(w, body, 0x80 | 0x20);
    w.Literals("abcdef");
    w.EndOfEntry(false);
    EXPECT_EQ(DecodeBoth(w.Finish(), 6), Text("abcdef")) << "body " << body.size();
  }
}

TEST(LzFilterRecords, CorruptRecordsEndTheEntry) {
  struct Case {
    const char *name;
    Bytes body;
    uint32_t flags;
  };
  BitWriter unknownIndex;  // index 5 with no filters known
  PutVmNumber(unknownIndex, 6);
  PutVmNumber(unknownIndex, 0);
  unknownIndex.AlignToByte();
  BitWriter zeroCode;  // a new filter whose code size is 0
  PutVmNumber(zeroCode, 1);
  PutVmNumber(zeroCode, 0);
  PutVmNumber(zeroCode, 0);
  zeroCode.AlignToByte();
  BitWriter bigUserData;  // user data of 65536 bytes
  PutVmNumber(bigUserData, 1);
  PutVmNumber(bigUserData, 0);
  PutVmNumber(bigUserData, 2);
  bigUserData.Put(0x55, 8);
  bigUserData.Put(0, 8);
  bigUserData.Put(3, 2);  // 32-bit number
  bigUserData.Put(1, 16);
  bigUserData.Put(0, 16);
  bigUserData.AlignToByte();
  Bytes full = RecordBody(0, 4, true, true, true);
  Bytes cut(full.begin(), full.end() - 3);  // user data reaches past the body
  Case cases[] = {
      {"UnknownIndex", unknownIndex.bytes, 0x80},
      {"CodeSizeZero", zeroCode.bytes, 0x80},
      {"UserDataTooLarge", bigUserData.bytes, 0x80 | 0x08},
      {"FieldsPastTheBody", cut, 0x80 | 0x20 | 0x10 | 0x08},
      {"EmptyBody", Bytes(1, 0x00), 0x00},  // index 0 (new), start 0, then no code size
  };
  for (const Case &c : cases) {
    LzStreamWriter w;
    w.Tables(DefaultLengths());
    w.Literals("before");
    WriteFilterRecord(w, c.body, c.flags);
    w.Literals("after");
    w.EndOfEntry(false);
    EXPECT_EQ(DecodeBoth(w.Finish(), 11), Text("before")) << c.name;
  }
}

// ---- PPM blocks ----------------------------------------------------------------

TEST(LzPpmSwitch, APpmBlockWithoutAModelEndsTheEntryAfterTheLzBytes) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  w.Literals("lz part");
  w.EndOfBlock();
  w.w.AlignToByte();
  w.Bits(0x80, 8);  // PPM block, no reset flag: there is no model to continue
  w.Bits(0, 32);
  EXPECT_EQ(DecodeBoth(w.Finish(), 100), Text("lz part"));
}

// ---- Input refill -------------------------------------------------------------

TEST(LzInput, RefillAppendsUntilHalfIsReadThenMovesTheUnreadBytesDown) {
  Bytes packed(40000);
  for (size_t i = 0; i < packed.size(); i++) packed[i] = static_cast<uint8_t>(i * 7 + i / 251);
  DecoderHarness h;
  h.input.Assign(packed.data(), packed.size());
  Decompressor &d = h.decoder;

  ASSERT_TRUE(d.RefillInput());  // empty buffer: 32768 bytes asked and read
  EXPECT_EQ(d.readTop, 32768);
  EXPECT_EQ(d.readBorder, 32768 - 30);

  d.input.inAddr = 16384;  // half read: nothing moves, no room to append
  ASSERT_TRUE(d.RefillInput());
  EXPECT_EQ(d.input.inAddr, 16384);
  EXPECT_EQ(d.readTop, 32768);

  d.input.inAddr = 16385;  // more than half: 16383 unread bytes move down
  d.input.inBit = 5;
  ASSERT_TRUE(d.RefillInput());
  EXPECT_EQ(d.input.inAddr, 0);
  EXPECT_EQ(d.input.inBit, 5);
  EXPECT_EQ(d.readTop, 16383 + 7232);  // the rest of the file
  EXPECT_EQ(d.input.inBuf[0], packed[16385]);
  EXPECT_EQ(d.input.inBuf[16383], packed[32768]);
  EXPECT_EQ(d.input.inBuf[d.readTop - 1], packed.back());
  for (int i = 0; i < BitInput::kPadding; i++) ASSERT_EQ(d.input.inBuf[d.readTop + i], 0) << i;

  d.input.inAddr = 100;  // the stream is at its end: a read of 0 still succeeds
  ASSERT_TRUE(d.RefillInput());
  EXPECT_EQ(d.readTop, 16383 + 7232);

  d.input.inAddr = d.readTop;  // everything read, above half: only the indexes reset
  ASSERT_TRUE(d.RefillInput());
  EXPECT_EQ(d.input.inAddr, 0);
  EXPECT_EQ(d.readTop, 0);

  d.input.inAddr = 1;  // past the valid bytes
  EXPECT_FALSE(d.RefillInput());
}

// ---- How a decode ends ------------------------------------------------------------

// A source that gives its bytes, then fails instead of ending.
class FailingSource final : public PackedSource {
 public:
  explicit FailingSource(const Bytes &bytes) : bytes(bytes) {}
  int ReadPacked(byte *buffer, int count) override {
    if (given == bytes.size()) return -1;
    size_t n = std::min(bytes.size() - given, static_cast<size_t>(count));
    std::copy(bytes.begin() + given, bytes.begin() + given + n, buffer);
    given += n;
    return static_cast<int>(n);
  }

 private:
  Bytes bytes;
  size_t given = 0;
};

Bytes RepeatedRStream(int matches) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  w.Literal('r');
  for (int i = 0; i < matches; i++) w.FullMatch(258, 1);
  w.EndOfEntry(false);
  return w.Finish();
}

struct ResultCase {
  const char *name;
  Bytes packed;
  int version;
  bool failAtEnd;    // the source fails where the data end
  size_t sinkLimit;  // 0: no limit
  DecodeResult result;
};

class LzDecodeResult : public ::testing::TestWithParam<bool> {};

// The decoder tells its caller how it ended instead of acting on it; a sink that
// refuses bytes stops it at once, without a single byte more.
TEST_P(LzDecodeResult, SaysWhyItStopped) {
  Bytes whole = RepeatedRStream(40);
  Bytes cutTables(whole.begin(), whole.begin() + 20);
  ResultCase cases[] = {
      {"Complete", whole, 29, false, 0, DecodeResult::kOk},
      {"TablesCut", cutTables, 29, false, 0, DecodeResult::kCorrupt},
      {"UnknownVersion", whole, 20, false, 0, DecodeResult::kCorrupt},
      {"SourceFails", cutTables, 29, true, 0, DecodeResult::kSourceFailed},
      {"SinkRefuses", RepeatedRStream(40000), 29, false, 5000, DecodeResult::kSinkStopped},
  };
  for (const ResultCase &c : cases) {
    SCOPED_TRACE(c.name);
    PackedMemorySource memory(c.packed.data(), c.packed.size());
    FailingSource failing(c.packed);
    UnpackedMemorySink sink(c.sinkLimit);
    Decompressor decoder(c.failAtEnd ? static_cast<PackedSource *>(&failing) : &memory, &sink);
    ASSERT_EQ(decoder.Init(), DecodeResult::kOk);
    decoder.exactPath = GetParam();
    decoder.destUnpSize = 1 << 30;
    EXPECT_EQ(decoder.Decompress(c.version, false), c.result);
    if (c.sinkLimit != 0) {
      EXPECT_EQ(sink.bytes.size, c.sinkLimit);
      EXPECT_LT(decoder.writtenFileSize, 2 * static_cast<int64>(kWindowSize))
          << "decoding went on after the sink refused";
    }
  }
}

TEST_P(LzDecodeResult, ANewEntryDecodesAfterAStoppedOne) {
  Bytes big = RepeatedRStream(40000);
  Bytes small = RepeatedRStream(1);
  PackedMemorySource source;
  UnpackedMemorySink sink(100);
  Decompressor decoder(&source, &sink);
  ASSERT_EQ(decoder.Init(), DecodeResult::kOk);
  decoder.exactPath = GetParam();
  decoder.destUnpSize = 1 << 30;
  source.Assign(big.data(), big.size());
  ASSERT_EQ(decoder.Decompress(29, false), DecodeResult::kSinkStopped);
  sink.Clear();
  sink.limit = 0;
  source.Assign(small.data(), small.size());
  decoder.destUnpSize = 259;
  EXPECT_EQ(decoder.Decompress(29, false), DecodeResult::kOk);
  EXPECT_EQ(Bytes(sink.bytes.buffer, sink.bytes.buffer + sink.bytes.size), Bytes(259, 'r'));
}

INSTANTIATE_TEST_SUITE_P(Paths, LzDecodeResult, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Exact" : "Quick";
                         });

// ---- Corrupt streams -------------------------------------------------------------

// A stream with every symbol class, cut at every length and with bits flipped: the
// two paths agree, nothing reads or writes outside its buffers (the sanitizers
// watch), and no output passes destUnpSize.
Bytes MixedStream() {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  std::mt19937 rng(7);
  for (int i = 0; i < 600; i++) {
    switch (rng() % 6) {
      case 0:
      case 1:
        w.Literal(static_cast<uint8_t>(rng()));
        break;
      case 2:
        w.ShortMatch(1 + rng() % 256);
        break;
      case 3:
        w.FullMatch(3 + rng() % 250, 1 + rng() % 5000);
        break;
      case 4: {
        w.Main(259 + rng() % 4);
        uint32_t slot = rng() % 28;
        w.Rep(slot);
        w.Bits(0, kLzTables.lengthBits[slot]);
        break;
      }
      default:
        w.Main(258);
    }
  }
  w.EndOfEntry(false);
  return w.Finish();
}

TEST(LzCorrupt, EveryTruncationDecodesTheSameOnBothPaths) {
  Bytes packed = MixedStream();
  BothPaths both;
  Bytes full = both.Decode(packed, 1 << 20);
  ASSERT_GT(full.size(), 1000u);
  for (size_t cut = 0; cut < packed.size(); cut += 1 + cut / 16) {
    Bytes part(packed.begin(), packed.begin() + cut);
    Bytes out = both.Decode(part, 1 << 20);
    EXPECT_LE(out.size(), size_t{1} << 20);
  }
}

TEST(LzCorrupt, FlippedBitsDecodeTheSameOnBothPaths) {
  Bytes packed = MixedStream();
  std::mt19937 rng(11);
  BothPaths both;
  for (int n = 0; n < 60; n++) {
    Bytes bad = packed;
    for (int k = 0; k < 1 + n % 4; k++) bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 << (rng() % 8));
    Bytes out = both.Decode(bad, 30000);
    EXPECT_LE(out.size(), 30000u);
  }
}

TEST(LzCorrupt, RandomBytesDecodeTheSameOnBothPaths) {
  std::mt19937 rng(13);
  BothPaths both;
  for (int n = 0; n < 60; n++) {
    Bytes junk(16 + rng() % 3000);
    for (auto &b : junk) b = static_cast<uint8_t>(rng());
    junk[0] &= 0x7F;  // mostly LZ headers
    both.Decode(junk, 1 + rng() % 100000, n % 3 == 2);
  }
}

}  // namespace
