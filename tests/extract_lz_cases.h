// The extraction driver on compressed entries: reference streams of an independent
// encoder (tests/data/lz-streams) wrapped as the packed data of archive entries, run
// through the real driver and the run's one decoder. Shared by the host tests
// (tests/host/extract_lz_test.cpp) and the Win32 tests under Wine
// (tests/win32/extract_lz_test.cpp).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "extract_fixture.h"
#include "lz_reference_streams.h"
#include "ui/headless/prompt_policy.h"

namespace extract_test {

inline int CountLines(const std::string &log, const std::string &part) {
  int count = 0;
  for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) count++;
  return count;
}

using LzDriverTest = ExtractTest;

TEST_F(LzDriverTest, CompressedEntriesOfBothVersionsAreDecodedBesideStoredOnes) {
  struct Entry {
    const char *stream;
    const char *name;
    uint8_t unpVer;
  } entries[] = {
      {"lz_text", "text.txt", 36},
      {"lz_full_matches", "dir\\matches.bin", 29},
      {"lz_empty", "empty.bin", 29},
      // Longer than the window: written out in several flushes, matches across its end.
      {"window_wrap", "wrap.bin", 29},
  };
  FixtureArchive archive;
  std::vector<ReferenceStream> streams;
  for (const Entry &e : entries) {
    streams.push_back(LoadStream(e.stream));
    archive.AddRaw(CompressedHeader(e.name, streams.back().packed, streams.back().out, e.unpVer),
                   streams.back().packed);
  }
  archive.AddFile("stored.txt", Text("stored"));
  archive.End();

  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  for (size_t i = 0; i < std::size(entries); i++) {
    std::string name = entries[i].name;
    for (char &c : name)
      if (c == '\\') c = '/';
    EXPECT_TRUE(ReadBytes(Out(name)) == streams[i].out) << name;
  }
  EXPECT_EQ(ReadBytes(Out("stored.txt")), Text("stored"));
  EXPECT_EQ(installerState.errorLineCount, 0) << Log();
}

// The five entries of the solid chain solid_1..solid_5, as s1.bin..s5.bin. Entries
// that are not selected or whose existing file is kept must still be decoded (without
// output), or the entries after them come out wrong.
struct SolidCase {
  const char *name;
  std::set<int> notSelected;  // named "__zox_..." (the installer's own entries)
  std::set<int> kept;         // an existing file that the user keeps (answer No)
};

const SolidCase kSolidCases[] = {
    {"EveryEntry", {}, {}},
    {"FirstAndMiddleNotSelected", {0, 2}, {}},
    {"ExistingFilesKept", {}, {1, 3}},
    {"AllButTheLastPassedOver", {0, 1}, {2, 3}},
};

class LzSolidTest : public ExtractTest, public ::testing::WithParamInterface<SolidCase> {};

TEST_P(LzSolidTest, EveryEntryIsDecodedInOrderSoTheOnesAfterItComeOutRight) {
  const SolidCase &c = GetParam();
  SetReplacePolicy(ReplaceAnswer::kNo);
  FixtureArchive archive(kMainSolid);
  std::vector<ReferenceStream> streams;
  std::vector<std::string> names;
  for (int i = 0; i < 5; i++) {
    streams.push_back(LoadStream("solid_" + std::to_string(i + 1)));
    names.push_back((c.notSelected.count(i) != 0 ? "__zox_s" : "s") + std::to_string(i + 1) + ".bin");
    if (c.kept.count(i) != 0) WriteBytes(Out(names[i]), Text("mine"));
    archive.AddRaw(CompressedHeader(names[i], streams[i].packed, streams[i].out, 29, i == 0 ? 0 : kFileSolid),
                   streams[i].packed);
  }
  archive.End();

  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  for (int i = 0; i < 5; i++) {
    if (c.notSelected.count(i) != 0)
      EXPECT_FALSE(fs::exists(Out(names[i]))) << names[i];
    else if (c.kept.count(i) != 0)
      EXPECT_EQ(ReadBytes(Out(names[i])), Text("mine")) << names[i];
    else
      EXPECT_TRUE(ReadBytes(Out(names[i])) == streams[i].out) << names[i];
  }
  EXPECT_EQ(CountLines(Log(), "Skipping "), static_cast<int>(c.notSelected.size())) << Log();
  EXPECT_EQ(installerState.errorLineCount, 0) << Log();
}

INSTANTIATE_TEST_SUITE_P(Chains, LzSolidTest, ::testing::ValuesIn(kSolidCases),
                         [](const ::testing::TestParamInfo<SolidCase> &info) { return info.param.name; });

// Damaged packed data: the decoder stops quietly and the CRC check reports it; the
// output is deleted and the entry after it is extracted as usual.
struct DamageCase {
  const char *name;
  void (*spoil)(Bytes *packed);
};

const DamageCase kDamageCases[] = {
    {"FlippedByteInTheMiddle", [](Bytes *p) { (*p)[p->size() / 2] ^= 0x5A; }},
    {"FlippedByteInTheTables", [](Bytes *p) { (*p)[3] ^= 0xFF; }},
    {"CutToHalf", [](Bytes *p) { p->resize(p->size() / 2); }},
    {"CutToOneByte", [](Bytes *p) { p->resize(1); }},
    {"NoData", [](Bytes *p) { p->clear(); }},
    {"Garbage", [](Bytes *p) { *p = Pattern(p->size(), 77); }},
    {"AllOnes", [](Bytes *p) { std::fill(p->begin(), p->end(), 0xFF); }},
};

class LzDamageTest : public ExtractTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(LzDamageTest, FailsTheCrcDeletesTheOutputAndGoesOn) {
  for (bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid archive" : "plain archive");
    ResetRunState();
    RemoveTree(dest);
    fs::create_directories(dest);
    ReferenceStream text = LoadStream("lz_text");
    ReferenceStream next = LoadStream("lz_literals");
    Bytes damaged = text.packed;
    GetParam().spoil(&damaged);
    FixtureArchive archive(solid ? kMainSolid : 0);
    archive.AddRaw(CompressedHeader("bad.txt", damaged, text.out, 36), damaged);
    // Not solid itself, so it does not depend on what the damaged entry left behind.
    archive.AddRaw(CompressedHeader("next.bin", next.packed, next.out), next.packed);
    archive.End();
    EXPECT_EQ(Extract(archive), kExitCrc) << Log();
    EXPECT_TRUE(Log().find("! CRC failed in bad.txt\n") != std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(Out("bad.txt")));
    EXPECT_TRUE(ReadBytes(Out("next.bin")) == next.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, LzDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase> &info) { return info.param.name; });

// The header's unpacked size bounds the output: a stream that decodes to more is cut
// there, and the CRC covers what was written.
TEST_F(LzDriverTest, OutputIsCutAtTheUnpackedSizeOfTheHeader) {
  ReferenceStream text = LoadStream("lz_text");
  Bytes cut(text.out.begin(), text.out.begin() + 1000);
  FileHeaderFields head = CompressedHeader("cut.txt", text.packed, cut, 36);
  FixtureArchive archive;
  archive.AddRaw(head, text.packed);
  archive.AddFile("after.txt", Text("after"));
  archive.End();
  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  EXPECT_EQ(ReadBytes(Out("cut.txt")), cut);
  EXPECT_EQ(ReadBytes(Out("after.txt")), Text("after"));
}

TEST_F(LzDriverTest, UnknownVersionIsAWarningAndTheNextEntryIsExtracted) {
  ReferenceStream text = LoadStream("lz_text");
  for (uint8_t version : {20, 26, 37}) {
    SCOPED_TRACE(version);
    ResetRunState();
    FixtureArchive archive;
    archive.AddRaw(CompressedHeader("old.txt", text.packed, text.out, version), text.packed);
    archive.AddFile("after.txt", Text("after"));
    archive.End();
    EXPECT_EQ(Extract(archive), kExitWarning) << Log();
    EXPECT_TRUE(Log().find("! Unknown method in old.txt\n") != std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(Out("old.txt")));
    EXPECT_EQ(ReadBytes(Out("after.txt")), Text("after"));
  }
}

TEST_F(LzDriverTest, TestModeDecodesAndChecksWithoutWriting) {
  ReferenceStream text = LoadStream("lz_text");
  Bytes damaged = text.packed;
  damaged[damaged.size() / 3] ^= 1;
  FixtureArchive sound;
  sound.AddRaw(CompressedHeader("text.txt", text.packed, text.out, 36), text.packed);
  sound.End();
  EXPECT_EQ(Extract(sound, ExtractMode::kTest), kExitSuccess) << Log();
  EXPECT_TRUE(ListTree(dest).empty());

  ResetRunState();
  FixtureArchive bad;
  bad.AddRaw(CompressedHeader("text.txt", damaged, text.out, 36), damaged);
  bad.End();
  EXPECT_EQ(Extract(bad, ExtractMode::kTest), kExitCrc) << Log();
  EXPECT_TRUE(ListTree(dest).empty());
}

}  // namespace extract_test
