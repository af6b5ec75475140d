// Bit input and Huffman tables: the fixed tables recomputed from their rules, the
// decode rule on the odd length sets the format allows, and the quick lookup against
// the exact rule for every 16-bit input.
#include <random>
#include <string>
#include <vector>

#include "lz_stream_builder.h"
#include "unpack/bit_input.h"
#include "unpack/huffman.h"

namespace {

TEST(LzFixedTables, DistanceBasesDoubleInPairsThenStepToTheWindowSize) {
  const LzFixedTables &t = kLzTables;
  const uint32 first[10] = {0, 1, 2, 3, 4, 6, 8, 12, 16, 24};
  const uint32 firstBits[10] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3};
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(t.distBase[i], first[i]) << i;
    EXPECT_EQ(t.distBits[i], firstBits[i]) << i;
  }
  // Pairs up to 65536, 98304 with 15 bits (slots 32, 33).
  EXPECT_EQ(t.distBase[32], 65536u);
  EXPECT_EQ(t.distBase[33], 98304u);
  EXPECT_EQ(t.distBits[33], 15);
  for (int i = 0; i < 14; i++) {
    EXPECT_EQ(t.distBase[34 + i], 131072u + 65536u * i) << i;
    EXPECT_EQ(t.distBits[34 + i], 16) << i;
  }
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(t.distBase[48 + i], 1048576u + 262144u * i) << i;
    EXPECT_EQ(t.distBits[48 + i], 18) << i;
  }
  EXPECT_EQ(t.distBase[59], 3932160u);
  EXPECT_EQ(t.distBase[59] + (1u << t.distBits[59]), kWindowSize);
  for (int i = 1; i < 60; i++)
    EXPECT_EQ(t.distBase[i], t.distBase[i - 1] + (1u << t.distBits[i - 1])) << "slot " << i;
}

TEST(LzFixedTables, LengthAndShortBasesFollowTheirExtraBits) {
  const LzFixedTables &t = kLzTables;
  EXPECT_EQ(t.lengthBase[0], 0);
  for (int i = 1; i < 28; i++)
    EXPECT_EQ(t.lengthBase[i], t.lengthBase[i - 1] + (1 << t.lengthBits[i - 1])) << i;
  EXPECT_EQ(t.lengthBase[27] + (1 << t.lengthBits[27]) - 1, 255);  // longest match 255+3+2
  const int shortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
  const int shortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(t.shortBase[i], shortBase[i]);
    EXPECT_EQ(t.shortBits[i], shortBits[i]);
  }
}

// Puts bytes at the start of a reader and positions it.
void Feed(BitInput &in, const std::vector<uint8_t> &bytes, int bit = 0) {
  for (size_t i = 0; i < bytes.size(); i++) in.inBuf[i] = bytes[i];
  in.inAddr = 0;
  in.inBit = bit;
}

TEST(BitInput, GetBitsAtTheLastBitOfAByteSpansThreeBytes) {
  BitInput in;
  Feed(in, {0x01, 0xA5, 0x80, 0xFF}, 7);
  // Bit 7 of 0x01 is 1, then 0xA5, then the top bit of 0x80: 1 10100101 1000000.
  EXPECT_EQ(in.GetBits(), 0xD2C0u);
  in.AddBits(9);
  EXPECT_EQ(in.inAddr, 2);
  EXPECT_EQ(in.inBit, 0);
}

TEST(BitInput, ReadBitsConsumesFieldsAcrossByteBoundaries) {
  BitInput in;
  Feed(in, {0b10110011, 0b01011100, 0xF0});
  EXPECT_EQ(in.ReadBits(3), 0b101u);
  EXPECT_EQ(in.ReadBits(7), 0b1001101u);
  EXPECT_EQ(in.ReadBits(6), 0b011100u);
  EXPECT_EQ(in.inAddr, 2);
  in.AlignToByte();
  EXPECT_EQ(in.inAddr, 2);
  in.AddBits(1);
  in.AlignToByte();
  EXPECT_EQ(in.inAddr, 3);
  EXPECT_EQ(in.inBit, 0);
}

// The 64-bit reader of the quick LZ run against BitInput on the same random bytes:
// fields of 0..16 bits between refills at every starting bit, the 16-bit peek, and
// the position it gives back. A wrong refill step (bytes skipped or counted twice)
// shows as a field or a position that differs.
TEST(BitBuffer64, ReadsTheSameFieldsAndPositionAsBitInput) {
  std::mt19937 random(29);
  std::vector<uint8_t> bytes(4096);
  for (uint8_t &b : bytes) b = static_cast<uint8_t>(random());
  for (int startBit = 0; startBit < 8; startBit++) {
    BitInput reference;
    Feed(reference, bytes, startBit);
    BitInput copy;
    Feed(copy, bytes, startBit);
    BitBuffer64 fast(copy);
    for (int step = 0; step < 1000; step++) {
      if (step % 3 == 0) fast.Refill();  // at least 56 bits: three fields of up to 16
      uint32 n = static_cast<uint32>(random() % 17);
      ASSERT_EQ(fast.GetBits(), reference.GetBits()) << "start bit " << startBit << " step " << step;
      uint32 expected = n == 0 ? 0 : reference.ReadBits(n);
      ASSERT_EQ(fast.ReadField(n), expected) << "start bit " << startBit << " step " << step;
    }
    fast.StoreTo(copy);
    EXPECT_EQ(copy.inAddr, reference.inAddr);
    EXPECT_EQ(copy.inBit, reference.inBit);
  }
}

DecodeTable Build(const std::vector<uint8_t> &lengths) {
  DecodeTable table;
  MakeDecodeTables(lengths.data(), &table, static_cast<uint32>(lengths.size()));
  return table;
}

struct Decoded {
  uint32 symbol;
  int consumed;
};

Decoded DecodeAt(const DecodeTable &table, uint32 bits16, bool quick) {
  BitInput in;
  Feed(in, {static_cast<uint8_t>(bits16 >> 8), static_cast<uint8_t>(bits16), 0, 0});
  uint32 symbol = quick ? DecodeNumberQuick(in, table) : DecodeNumber(in, table);
  return {symbol, in.inAddr * 8 + in.inBit};
}

TEST(HuffmanDecode, OneSymbolOfLengthOneAndTheInputThatHasNoCode) {
  std::vector<uint8_t> lengths(20, 0);
  lengths[7] = 1;
  DecodeTable table = Build(lengths);
  for (bool quick : {false, true}) {
    Decoded zero = DecodeAt(table, 0x0000, quick);
    EXPECT_EQ(zero.symbol, 7u);
    EXPECT_EQ(zero.consumed, 1);
    // A 1 has no code: 15 bits, a never-filled entry or the clamp to entry 0 (7).
    Decoded one = DecodeAt(table, 0x8000, quick);
    EXPECT_EQ(one.consumed, 15);
    EXPECT_EQ(one.symbol, 0u);
    Decoded high = DecodeAt(table, 0xFFFE, quick);
    EXPECT_EQ(high.consumed, 15);
    EXPECT_EQ(high.symbol, 7u) << "position past maxNum decodes as decodeNum[0]";
  }
}

TEST(HuffmanDecode, AllZeroLengthsConsumeFifteenBitsAndGiveSymbolZero) {
  DecodeTable table = Build(std::vector<uint8_t>(kMainTableSize, 0));
  for (uint32 bits : {0x0000u, 0x1234u, 0xFFFFu}) {
    for (bool quick : {false, true}) {
      Decoded d = DecodeAt(table, bits, quick);
      EXPECT_EQ(d.symbol, 0u);
      EXPECT_EQ(d.consumed, 15);
    }
  }
}

TEST(HuffmanDecode, CanonicalCodesDecodeToTheirSymbols) {
  // A complete code with lengths 1..15 (the last two of length 15), and symbols
  // without a code in between.
  std::vector<uint8_t> lengths(kMainTableSize, 0);
  for (int len = 1; len <= 15; len++) lengths[len * 17] = static_cast<uint8_t>(len);
  lengths[298] = 15;
  HuffmanCode code(lengths);
  DecodeTable table = Build(lengths);
  for (size_t s = 0; s < lengths.size(); s++) {
    if (lengths[s] == 0) continue;
    uint32 bits16 = code.code[s] << (16 - code.length[s]);
    for (bool quick : {false, true}) {
      Decoded d = DecodeAt(table, bits16, quick);
      EXPECT_EQ(d.symbol, s);
      EXPECT_EQ(d.consumed, code.length[s]);
    }
  }
}

TEST(HuffmanDecode, LengthsUseOnlyTheirLowFourBits) {
  std::vector<uint8_t> low = {1, 2, 2, 0};
  std::vector<uint8_t> high = {0x11, 0xF2, 0x22, 0x30};
  DecodeTable a = Build(low);
  DecodeTable b = Build(high);
  for (uint32 bits = 0; bits < 0x10000; bits += 0x1001) {
    EXPECT_EQ(DecodeAt(a, bits, false).symbol, DecodeAt(b, bits, false).symbol);
    EXPECT_EQ(DecodeAt(a, bits, false).consumed, DecodeAt(b, bits, false).consumed);
  }
}

// The quick table must give the rule's symbol and length for every input, whatever
// the lengths: complete, incomplete, over-full (where the limits clamp at 0xFFFF),
// long codes only, and random sets.
struct LengthSet {
  std::string name;
  std::vector<uint8_t> lengths;
};

std::vector<LengthSet> LengthSets() {
  std::vector<LengthSet> sets;
  sets.push_back({"Flat8", std::vector<uint8_t>(256, 8)});
  sets.push_back({"Main9", std::vector<uint8_t>(kMainTableSize, 9)});
  std::vector<uint8_t> deep(kMainTableSize, 0);
  for (int len = 1; len <= 15; len++) deep[len - 1] = static_cast<uint8_t>(len);
  deep[15] = 15;
  sets.push_back({"DeepComplete", deep});
  sets.push_back({"AllFifteen", std::vector<uint8_t>(kMainTableSize, 15)});
  sets.push_back({"OverFullOnes", std::vector<uint8_t>(kDistTableSize, 1)});
  std::vector<uint8_t> overfull(kMainTableSize, 10);
  for (int i = 0; i < 40; i++) overfull[i] = 3;
  sets.push_back({"OverFullMixed", overfull});
  // Codes just at and just past the quick table's reach.
  std::vector<uint8_t> boundary(kMainTableSize, 10);
  boundary[0] = 11;
  boundary[1] = 11;
  sets.push_back({"TensWithTwoElevens", boundary});
  std::mt19937 rng(29);
  for (int n = 0; n < 12; n++) {
    size_t size = n % 3 == 0 ? kMainTableSize : n % 3 == 1 ? kDistTableSize : kBitLenTableSize;
    std::vector<uint8_t> lengths(size);
    for (auto &l : lengths) l = static_cast<uint8_t>(rng() % 16);
    sets.push_back({"Random" + std::to_string(n), lengths});
  }
  return sets;
}

class QuickTableAgreesWithRule : public ::testing::TestWithParam<LengthSet> {};

TEST_P(QuickTableAgreesWithRule, ForEverySixteenBitInput) {
  DecodeTable table = Build(GetParam().lengths);
  BitInput in;
  for (uint32 bits = 0; bits < 0x10000; bits++) {
    in.inBuf[0] = static_cast<uint8_t>(bits >> 8);
    in.inBuf[1] = static_cast<uint8_t>(bits);
    in.inAddr = 0;
    in.inBit = 0;
    uint32 exact = DecodeNumber(in, table);
    int exactPos = in.inAddr * 8 + in.inBit;
    in.inAddr = 0;
    in.inBit = 0;
    uint32 quick = DecodeNumberQuick(in, table);
    int quickPos = in.inAddr * 8 + in.inBit;
    ASSERT_EQ(quick, exact) << "input " << bits;
    ASSERT_EQ(quickPos, exactPos) << "input " << bits;
    ASSERT_LT(exact, GetParam().lengths.size() > 0 ? GetParam().lengths.size() : 1) << "input " << bits;
  }
}

INSTANTIATE_TEST_SUITE_P(LengthSets, QuickTableAgreesWithRule, ::testing::ValuesIn(LengthSets()),
                         [](const ::testing::TestParamInfo<LengthSet> &info) { return info.param.name; });

}  // namespace
