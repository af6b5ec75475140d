// The packer's LZ encoder, checked through the product decoder: every stream it
// writes must decode to exactly its input, at every level, alone and as a solid
// sequence; its parts (code lengths, distance slots) against the format's tables.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lz_stream_builder.h"
#include "pack/huffman_lengths.h"
#include "pack/lz_encoder.h"
#include "pack/lz_symbol_coder.h"

namespace {

Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(size);
  for (uint8_t &x : b)
    x = static_cast<uint8_t>(rng());
  return b;
}

// Text-like bytes: words of a small vocabulary, so that matches of every length and
// at many distances occur.
Bytes WordText(size_t size, uint32_t seed) {
  static const char *kWords[] = {"the ",    "window ", "decoder ", "table ",  "match ",  "length ",
                                 "of ",     "a ",      "block\n",  "symbol ", "entry ",  "distance ",
                                 "solid ",  "and ",    "bits ",    "huffman ", "code ",  "in "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < size)
    s += kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
  s.resize(size);
  return Bytes(s.begin(), s.end());
}

Bytes RunOf(size_t size, uint8_t value) { return Bytes(size, value); }

// Records whose fields repeat those of records far back at distances that differ only
// above their low four bits: the low-distance repeat code pays here.
Bytes AlignedRecords(size_t records) {
  Bytes base = RandomBytes(4096, 7);
  Bytes out = base;
  std::mt19937 rng(11);
  for (size_t r = 0; r < records; r++) {
    size_t from = out.size() - 64 * (1 + rng() % 60);
    for (int i = 0; i < 12; i++)
      out.push_back(out[from + i]);
    out.push_back(static_cast<uint8_t>(rng()));
    for (int i = 13; i < 64; i++)
      out.push_back(out[from + i]);
  }
  return out;
}

Bytes ExecutableBytes(size_t limit) {
  for (const char *path : {"/usr/bin/cmake", "/usr/bin/gdb", "/bin/bash", "/bin/ls"}) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
      continue;
    Bytes b(limit);
    in.read(reinterpret_cast<char *>(b.data()), static_cast<std::streamsize>(limit));
    b.resize(static_cast<size_t>(in.gcount()));
    if (!b.empty())
      return b;
  }
  return RandomBytes(limit, 3);
}

Bytes Compress(LzEncoder &encoder, const Bytes &data, bool solid) {
  Bytes out;
  encoder.Compress(data.data(), data.size(), solid, out);
  return out;
}

struct InputCase {
  const char *name;
  Bytes (*make)();
};

const InputCase kInputs[] = {
    {"Empty", [] { return Bytes(); }},
    {"OneByte", [] { return Bytes{0x42}; }},
    {"TwoBytes", [] { return Bytes{0, 0}; }},
    {"RunOfOneByte", [] { return RunOf(100000, 'a'); }},
    {"RunsOfTwoBytes", [] {
       Bytes b;
       for (int i = 0; i < 30000; i++)
         b.push_back(i % 2 ? 0x55 : 0xAA);
       return b;
     }},
    {"Random", [] { return RandomBytes(70000, 1); }},
    {"Text", [] { return WordText(300000, 2); }},
    {"Executable", [] { return ExecutableBytes(400000); }},
    {"AlignedRecords", [] { return AlignedRecords(2000); }},
    {"TextThenRandomThenText", [] {
       Bytes b = WordText(100000, 4);
       Bytes r = RandomBytes(100000, 5);
       b.insert(b.end(), r.begin(), r.end());
       Bytes t = WordText(100000, 6);
       b.insert(b.end(), t.begin(), t.end());
       return b;
     }},
};

// One encoder per level and one decoder per path, made when first needed and kept
// for the cases that follow (each is tens of MB to set up): a non-solid entry starts
// afresh on both sides, which the sharing checks as well.
class LzEncoderRoundTrip : public ::testing::TestWithParam<std::tuple<int, InputCase>> {
 protected:
  static LzEncoder &EncoderFor(int level) {
    static std::unique_ptr<LzEncoder> encoders[6];
    if (!encoders[level])
      encoders[level] = std::make_unique<LzEncoder>(level);
    return *encoders[level];
  }
  static DecoderHarness &DecoderFor(int exact) {
    static std::unique_ptr<DecoderHarness> decoders[2];
    if (!decoders[exact])
      decoders[exact] = std::make_unique<DecoderHarness>(exact != 0);
    return *decoders[exact];
  }
};

TEST_P(LzEncoderRoundTrip, DecodesToTheInputOnBothDecoderPaths) {
  int level = std::get<0>(GetParam());
  Bytes data = std::get<1>(GetParam()).make();
  Bytes packed = Compress(EncoderFor(level), data, false);
  for (int exact = 0; exact < 2; exact++) {
    Bytes out = DecoderFor(exact).Decode(packed, static_cast<int64>(data.size()));
    ASSERT_EQ(out.size(), data.size()) << "exact path " << exact;
    EXPECT_TRUE(out == data) << "exact path " << exact;
  }
}

INSTANTIATE_TEST_SUITE_P(LevelsAndInputs, LzEncoderRoundTrip,
                         ::testing::Combine(::testing::Range(1, 6), ::testing::ValuesIn(kInputs)),
                         [](const auto &info) {
                           return std::string("Level") + std::to_string(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Compression worth the name: a repetitive input shrinks far, random input grows by
// no more than its tables.
TEST(LzEncoderRatio, RepetitiveShrinksAndRandomGrowsOnlyByItsTables) {
  for (int level = 1; level <= 5; level++) {
    LzEncoder encoder(level);
    EXPECT_LT(Compress(encoder, RunOf(100000, 'a'), false).size(), 200u) << level;
    EXPECT_LT(Compress(encoder, WordText(300000, 2), false).size(), 300000u / 4) << level;
    EXPECT_LT(Compress(encoder, RandomBytes(70000, 1), false).size(), 70000u + 700) << level;
  }
}

// A solid sequence of small files, one decoder along the chain as in extraction; the
// encoder's tables and distances carry from one entry to the next.
TEST(LzEncoderSolid, SequenceOfSmallEntriesDecodesAlongOneDecoder) {
  std::vector<Bytes> entries;
  for (int i = 0; i < 40; i++) {
    switch (i % 5) {
      case 0: entries.push_back(WordText(50 + i * 37, 100 + i)); break;
      case 1: entries.push_back(RandomBytes(i * 11, 200 + i)); break;
      case 2: entries.push_back(RunOf(i * 3, static_cast<uint8_t>(i))); break;
      case 3: entries.push_back(ExecutableBytes(3000 + i * 100)); break;
      default: entries.push_back(WordText(5000, 100 + i - 4)); break;  // repeats an earlier entry
    }
  }
  for (int level : {1, 3, 5}) {
    LzEncoder encoder(level);
    DecoderHarness harness;
    size_t packedTotal = 0, total = 0;
    for (size_t i = 0; i < entries.size(); i++) {
      Bytes packed = Compress(encoder, entries[i], i > 0);
      packedTotal += packed.size();
      total += entries[i].size();
      Bytes out = harness.Decode(packed, static_cast<int64>(entries[i].size()), i > 0);
      ASSERT_TRUE(out == entries[i]) << "level " << level << " entry " << i;
    }
    EXPECT_LT(packedTotal, total / 2) << level;
  }
}

// A non-solid entry after others starts afresh: nothing of the earlier entries is
// referenced, even by an encoder that has seen them.
TEST(LzEncoderSolid, NonSolidEntryInTheMiddleStandsAlone) {
  LzEncoder encoder(3);
  Bytes first = WordText(20000, 1), second = WordText(20000, 1);
  Compress(encoder, first, false);
  Bytes packed = Compress(encoder, second, false);
  DecoderHarness fresh;
  EXPECT_TRUE(fresh.Decode(packed, static_cast<int64>(second.size())) == second);
}

// More than the window: a random stretch repeats at almost 4 MB distance (found only
// by a match finder that spans the whole window), and the buffer slides. Level 1
// keeps hash chains, level 3 buckets of recent positions: both are moved by a slide.
TEST(LzEncoderWindow, MatchAcrossNearlyTheWholeWindowAndBufferSlides) {
  Bytes stretch = RandomBytes(200000, 9);
  Bytes data = stretch;
  Bytes filler = WordText(3900000, 10);
  data.insert(data.end(), filler.begin(), filler.end());
  data.insert(data.end(), stretch.begin(), stretch.end());
  Bytes tail = WordText(1300000, 12);
  data.insert(data.end(), tail.begin(), tail.end());
  ASSERT_GT(data.size(), 5u << 20);
  for (int level : {1, 3}) {
    LzEncoder encoder(level);
    Bytes packed = Compress(encoder, data, false);
    LzEncoder fillerOnly(level);
    size_t without = Compress(fillerOnly, filler, false).size() + Compress(fillerOnly, tail, false).size();
    EXPECT_LT(packed.size(), without + stretch.size() + 20000) << "level " << level << ": the repeat was not found";
    DecoderHarness harness;
    Bytes out = harness.Decode(packed, static_cast<int64>(data.size()));
    ASSERT_EQ(out.size(), data.size()) << level;
    EXPECT_TRUE(out == data) << level;
  }
}

// The packer streams an entry in reads of any size: the stream must be the one the
// whole entry would give, or the pieces' boundaries would move with the reads (a
// match cut short, a slide at another place). Uneven reads (single bytes, odd
// sizes, more than a piece) over a solid pair that slides the buffer, with the
// output taken away between reads as the packer writes it out.
TEST(LzEncoderStreaming, ReadsOfAnySizeGiveTheStreamOfTheWholeEntry) {
  Bytes first = WordText(1500001, 21);
  Bytes second = WordText(4200000, 22);
  Bytes noise = RandomBytes(300000, 23);
  std::copy(noise.begin(), noise.end(), second.begin() + 2000000);
  const size_t kReads[] = {1, 7, 65536 + 3, (1 << 20) + 1, 3 << 20};
  LzEncoder whole(1), streamed(1);
  for (int solid = 0; solid < 2; solid++) {
    const Bytes &data = solid ? second : first;
    Bytes expected = Compress(whole, data, solid != 0);
    Bytes out, collected;
    streamed.StartEntry(out, solid != 0);
    for (size_t at = 0, i = 0; at < data.size(); i++) {
      size_t n = std::min(kReads[i % 5], data.size() - at);
      streamed.Feed(data.data() + at, n);
      at += n;
      collected.insert(collected.end(), out.begin(), out.end());
      out.clear();
    }
    streamed.FinishEntry();
    collected.insert(collected.end(), out.begin(), out.end());
    ASSERT_EQ(collected.size(), expected.size()) << "entry " << solid;
    EXPECT_TRUE(collected == expected) << "entry " << solid;
  }
}

// Generated tables: the encoder's distance slots agree with the decoder's bases.
TEST(LzEncoderTables, DistanceSlotOfEveryBaseAndItsRange) {
  for (int slot = 0; slot < static_cast<int>(kDistTableSize); slot++) {
    uint32_t base = kLzTables.distBase[slot];
    uint32_t last = base + (1u << kLzTables.distBits[slot]) - 1;
    EXPECT_EQ(DistanceSlot(base), slot);
    EXPECT_EQ(DistanceSlot(last), slot);
  }
  for (uint32_t coded = 0; coded < 256; coded++) {
    int slot = LengthSlot(coded);
    EXPECT_GE(coded, kLzTables.lengthBase[slot]);
    EXPECT_LT(coded, kLzTables.lengthBase[slot] + (1u << kLzTables.lengthBits[slot]));
  }
}

// Frequencies that would need codes longer than 15 bits: the limit holds and the
// code stays decodable (Kraft sum exactly 1).
TEST(HuffmanCodeLengths, LimitedTo15BitsAndComplete) {
  std::vector<uint32_t> fib(40);
  fib[0] = fib[1] = 1;
  for (size_t i = 2; i < 30; i++)
    fib[i] = fib[i - 1] + fib[i - 2];
  struct Case {
    const char *name;
    std::vector<uint32_t> freqs;
  } cases[] = {
      {"fibonacci", std::vector<uint32_t>(fib.begin(), fib.begin() + 30)},
      {"two", {5, 0, 9}},
      {"flat", std::vector<uint32_t>(299, 3)},
      {"skewed", [] {
         std::vector<uint32_t> f(299, 1);
         f[0] = 1000000;
         return f;
       }()},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> lengths(c.freqs.size());
    BuildCodeLengths(c.freqs.data(), c.freqs.size(), 15, lengths.data());
    double kraft = 0;
    for (size_t i = 0; i < lengths.size(); i++) {
      EXPECT_EQ(lengths[i] == 0, c.freqs[i] == 0) << c.name << " symbol " << i;
      EXPECT_LE(lengths[i], 15) << c.name;
      if (lengths[i] != 0)
        kraft += std::ldexp(1.0, -lengths[i]);
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0) << c.name;
  }
  uint32_t one[3] = {0, 7, 0};
  uint8_t lengths[3];
  BuildCodeLengths(one, 3, 15, lengths);
  EXPECT_EQ(lengths[1], 1) << "a lone symbol needs a one-bit code";
}

}  // namespace
