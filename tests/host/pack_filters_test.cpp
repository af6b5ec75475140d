// The packer's filters: the standard program texts are recognised by the decoder's
// table; filters are chosen from the content (headers and measured record widths,
// not names); data compressed with filters decodes exactly through the real decoder,
// across solid entries and whatever pieces the caller feeds, and comes out smaller
// than without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_samples.h"
#include "lz_stream_builder.h"
#include "pack/filter_choice.h"
#include "pack/filter_transforms.h"
#include "pack/lz_encoder.h"
#include "pack/standard_program_text.h"
#include "unpack/filter_vm.h"
#include "unpack/standard_filters.h"

namespace {

using filter_samples::Data;

class StandardText : public ::testing::TestWithParam<uint32_t> {};

TEST_P(StandardText, IsRecognisedAsItsKindWithAValidCheckByte) {
  const uint32_t kind = GetParam();
  std::vector<uint8_t> text = StandardProgramText(kind);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(FindStandardFilter(text.data(), static_cast<uint32>(text.size())), kind);
  FilterVm vm;
  FilterProgram program;
  ASSERT_TRUE(vm.PrepareProgram(text.data(), static_cast<uint32>(text.size()), &program));
  ASSERT_EQ(program.commands.size, 2u);
  EXPECT_EQ(program.commands[0].opCode, VmStandard) << "the check byte was not accepted";
  EXPECT_EQ(program.commands[0].op1.data, kind);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StandardText, ::testing::Range(1u, 8u));

Data Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Data d(n);
  for (uint8_t &b : d) b = static_cast<uint8_t>(rng());
  return d;
}

Data Prose(size_t n) {
  static const char *kWords[] = {"install ", "the ", "files ", "into ", "a ", "folder\r\n", "setup ", "program "};
  std::mt19937 rng(5);
  std::string s;
  while (s.size() < n) s += kWords[rng() % 8];
  return Data(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

struct ChoiceCase {
  const char *name;
  Data data;
  uint32_t kind;  // 0: no filter
  uint32_t r0, r1;
  uint64_t start, length;
};

std::vector<ChoiceCase> ChoiceCases() {
  using namespace filter_samples;
  Data wave = WaveFile(20000, 1);
  Data bitmap = BitmapFile(100, 80, 2);  // rows of 300 bytes: whole pixels
  Data padded = BitmapFile(101, 80, 2);  // rows of 304 bytes: pixels cross rows
  Data records = RecordTable(20000, 3);
  return {
      {"PeForI386", PeExecutable(65536, 1), X86Call, 0, 0, 0, kToTheEnd},
      {"PeForX86_64", PeExecutable(65536, 1, 0x8664), X86Call, 0, 0, 0, kToTheEnd},
      {"PeForArm", PeExecutable(65536, 1, 0x1C0), 0, 0, 0, 0, 0},
      {"ElfForX86_64", ElfExecutable(65536, 1), X86Call, 0, 0, 0, kToTheEnd},
      {"TinyExecutable", PeExecutable(2048, 1), 0, 0, 0, 0, 0},
      {"WavePcm", wave, AudioPredict, 4, 0, 44, 80000},
      {"Bitmap24", bitmap, RgbImage, 300, 2, 54, 300 * 80},
      {"BitmapRowsOfPartPixels", padded, 0, 0, 0, 0, 0},
      {"RecordTable", records, DeltaChannels, 12, 0, 0, kToTheEnd},
      {"Text", Prose(200000), 0, 0, 0, 0, 0},
      {"RandomBytes", Random(200000, 4), 0, 0, 0, 0, 0},
  };
}

class FilterChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FilterChoice, FollowsTheContent) {
  const ChoiceCase &c = GetParam();
  std::vector<FilterRegion> regions = ChooseFilters(c.data.data(), c.data.size());
  if (c.kind == 0) {
    EXPECT_TRUE(regions.empty()) << "kind " << regions[0].params.kind << " chosen";
    return;
  }
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].params.kind, c.kind);
  EXPECT_EQ(regions[0].params.r0, c.r0);
  EXPECT_EQ(regions[0].params.r1, c.r1);
  EXPECT_EQ(regions[0].start, c.start);
  EXPECT_EQ(regions[0].length, c.length);
}

INSTANTIATE_TEST_SUITE_P(Samples, FilterChoice, ::testing::ValuesIn(ChoiceCases()),
                         [](const ::testing::TestParamInfo<ChoiceCase> &info) { return info.param.name; });

// Parameters the decoder's transform cannot undo, and blocks too long for a kind, are
// refused rather than coded wrongly.
TEST(FilterTransform, RefusesWhatTheDecoderWouldNotGiveBack) {
  FilterTransformer transformer;
  Data block = Random(3000, 9);
  std::vector<uint8_t> out;
  EXPECT_FALSE(transformer.Forward({RgbImage, 100, 0}, block.data(), 3000, 0, out)) << "rows of part pixels";
  EXPECT_FALSE(transformer.Forward({RgbImage, 300, 3}, block.data(), 3000, 0, out)) << "red outside the pixel";
  EXPECT_FALSE(transformer.Forward({DeltaChannels, 0, 0}, block.data(), 3000, 0, out));
  Data big = Random(kMaxDataFilterBlock, 9);
  EXPECT_FALSE(transformer.Forward({DeltaChannels, 4, 0}, big.data(), kMaxDataFilterBlock, 0, out));
  EXPECT_TRUE(transformer.Forward({DeltaChannels, 4, 0}, big.data(), kMaxDataFilterBlock - 1, 0, out));
  EXPECT_TRUE(transformer.Forward({X86CallJump, 0, 0}, block.data(), 3000, 0x7FFFFF00, out));
}

Bytes Compress(LzEncoder &encoder, const Data &data, bool solid) {
  std::vector<uint8_t> out;
  encoder.Compress(data.data(), data.size(), solid, out);
  return out;
}

struct RoundTripCase {
  const char *name;
  Data data;
};

std::vector<RoundTripCase> RoundTripCases() {
  using namespace filter_samples;
  return {
      {"Executable", PeExecutable(600000, 7)},  // several x86 blocks
      {"Wave", WaveFile(60000, 7)},
      {"Bitmap", BitmapFile(200, 300, 7)},
      {"Records", RecordTable(30000, 7)},
  };
}

class FilteredRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(FilteredRoundTrip, DecodesExactlyAndPacksSmaller) {
  const Data &data = GetParam().data;
  LzEncoder filtered(3, true), plain(3, false);
  Bytes withFilters = Compress(filtered, data, false);
  Bytes without = Compress(plain, data, false);
  DecoderHarness harness;
  Bytes out = harness.Decode(withFilters, static_cast<int64>(data.size()));
  ASSERT_EQ(out.size(), data.size());
  EXPECT_TRUE(out == Bytes(data.begin(), data.end())) << "the decoded bytes differ";
  EXPECT_LT(withFilters.size(), without.size());
}

INSTANTIATE_TEST_SUITE_P(Samples, FilteredRoundTrip, ::testing::ValuesIn(RoundTripCases()),
                         [](const ::testing::TestParamInfo<RoundTripCase> &info) { return info.param.name; });

// An entry fed in uneven pieces is coded as if given whole: filter blocks that the
// encoder's pieces split are cut alike.
TEST(FilteredStreaming, OutputDoesNotDependOnHowTheInputIsSplit) {
  const Data data = filter_samples::WaveFile(400000, 3);  // 1.6 MB: two pieces
  LzEncoder whole(2, true), split(2, true);
  Bytes a = Compress(whole, data, false);
  Bytes b;
  split.StartEntry(b, false);
  for (size_t at = 0; at < data.size();) {
    size_t n = std::min<size_t>(77777, data.size() - at);
    split.Feed(data.data() + at, n);
    at += n;
  }
  split.FinishEntry();
  EXPECT_TRUE(a == b);
  DecoderHarness harness;
  EXPECT_TRUE(harness.Decode(a, static_cast<int64>(data.size())) == Bytes(data.begin(), data.end()));
}

// Solid entries share the decoder's filter table: the second executable names the
// filter the first one defined, and a non-solid entry after them starts a new table.
TEST(FilteredSolidEntries, ContinueTheFilterTable) {
  const Data first = filter_samples::PeExecutable(100000, 1);
  const Data second = filter_samples::ElfExecutable(90000, 2);
  const Data third = filter_samples::RecordTable(20000, 3);
  LzEncoder encoder(3, true);
  Bytes a = Compress(encoder, first, false);
  Bytes b = Compress(encoder, second, true);
  Bytes c = Compress(encoder, third, false);
  DecoderHarness harness;
  EXPECT_TRUE(harness.Decode(a, static_cast<int64>(first.size())) == Bytes(first.begin(), first.end()));
  EXPECT_TRUE(harness.Decode(b, static_cast<int64>(second.size()), true) == Bytes(second.begin(), second.end()));
  EXPECT_TRUE(harness.Decode(c, static_cast<int64>(third.size())) == Bytes(third.begin(), third.end()));
}

}  // namespace
