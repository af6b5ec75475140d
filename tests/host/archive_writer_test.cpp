// The packer's archive writer, checked by reading its archives back with the
// program's reader: every flag the reader knows, both Unicode name forms, times,
// sub-blocks, generic blocks and the installer prefix.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/unicode_name.h"
#include "archive_builder.h"
#include "pack/archive_writer.h"

namespace {

class ArchiveWriterTest : public ::testing::Test {
 protected:
  // Runs before each test because the checks below read process-wide state, such as
  // errorHandler.exitCode and the headless log text, that earlier tests may have changed.
  void SetUp() override { ResetRunState(); }
};

// Writes the given bytes to a temporary file and opens it with the program's reader, expecting a
// marker to be found. file is declared before archive, so the archive is destroyed before the
// temporary file it reads.
struct Written {
  explicit Written(const Bytes &bytes) : file(bytes) {
    EXPECT_TRUE(archive.Open(file.Path().c_str()));
    EXPECT_TRUE(archive.IsArchive(false));
  }
  // The packed data of the entry just read.
  Bytes Data(uint64 size) {
    // Reads exactly size bytes from the reader's current position and expects a full read. An
    // empty entry skips the read and gives an empty buffer.
    Bytes data(size);
    if (size > 0) {
      EXPECT_EQ(archive.Read(data.data(), static_cast<int>(size)), static_cast<int>(size));
    }
    return data;
  }
  TempFile file;
  Archive archive;
};

// Builds a minimal archive in memory: marker, main header, one entry, end block, in that order.
// EXPECT rather than ASSERT lets a failed step still return whatever was written, so the read-back
// checks also report.
Bytes OneEntryArchive(const EntryInfo &info, const Bytes &data) {
  MemorySink sink;
  ArchiveWriter writer(sink);
  EXPECT_TRUE(writer.WriteMarker());
  EXPECT_TRUE(writer.WriteMainHeader());
  EXPECT_TRUE(writer.AddEntry(info, data)) << writer.Error();
  EXPECT_TRUE(writer.WriteEndArchive());
  return sink.bytes;
}

// fault is the case name used by the suite's name generator. The want fields are the header values
// the reader must report.
struct EntryCase {
  const char *fault;
  EntryInfo info;
  std::string data;
  std::string wantName;          // fileName (OEM)
  std::u16string wantWide;       // fileNameW
  uint16 wantFlags;
};

class EntryRoundTrip : public ::testing::TestWithParam<EntryCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

TEST_P(EntryRoundTrip, ReadsBackEveryFieldAndTheData) {
  // Reads back the single entry and compares each header field with what was given. The data is
  // stored, so both sizes equal the input length and the CRC is that of the input.
  const EntryCase &c = GetParam();
  Bytes data = ToBytes(c.data);
  Written w(OneEntryArchive(c.info, data));
  ASSERT_NE(w.archive.ReadHeader(), 0u);
  ASSERT_EQ(w.archive.curHeaderType, kFileHead);
  FileHeader &h = w.archive.fileHead;
  EXPECT_EQ(std::string(h.fileName), c.wantName);
  EXPECT_EQ(std::u16string(h.fileNameW), c.wantWide);
  EXPECT_EQ(h.flags, c.wantFlags);
  EXPECT_EQ(h.fileAttr, c.info.attributes);
  EXPECT_EQ(h.fullUnpSize, data.size());
  EXPECT_EQ(h.fullPackSize, data.size());
  EXPECT_EQ(h.fileCrc, Crc32Of(data.data(), data.size()));
  EXPECT_EQ(h.method, kMethodStored);
  EXPECT_EQ(h.mtime.GetDos(), c.info.times.mtime.dosTime);
  EXPECT_EQ(h.mtime.remainder, c.info.times.mtime.remainder);
  // An odd second cannot be held in DOS time, so extraSecond must come back as an odd seconds
  // value.
  EXPECT_EQ(h.mtime.second % 2 == 1, c.info.times.mtime.extraSecond);
  EXPECT_EQ(h.ctime.IsSet(), c.info.times.ctime.present);
  // The salt is compared only for cases that set one.
  if (c.info.salt) {
    EXPECT_EQ(Bytes(h.salt, h.salt + 8), Bytes(c.info.salt->begin(), c.info.salt->end()));
  }
  EXPECT_EQ(w.Data(h.fullPackSize), data);
  // After the entry's data the next header must be the end block, which shows the packed size
  // matched the data written.
  w.archive.SeekToNext();
  EXPECT_NE(w.archive.ReadHeader(), 0u);
  EXPECT_EQ(w.archive.curHeaderType, kEndArcHead);
  EXPECT_EQ(errorHandler.exitCode, 0);
  // The entry must also leave no error code and no log output.
  EXPECT_STREQ(HeadlessLogText(), "");
}

// The default time, 13:14:16 with no fraction, has an even second and no remainder. It fits DOS
// time exactly, so cases that keep it expect no kFileExtTime flag.
EntryInfo Entry(const std::string &name, const std::u16string &wide = u"") {
  EntryInfo info;
  info.name = name;
  info.nameW = wide;
  info.times.mtime = ToExactTime({2023, 7, 4, 13, 14, 16, 0});
  return info;
}

// Changes a copy of the entry. The captureless lambdas in the cases convert to this function
// pointer.
EntryInfo With(EntryInfo info, void (*change)(EntryInfo &)) {
  change(info);
  return info;
}

std::vector<EntryCase> EntryCases() {
  // Cases that leave nameForm alone use the EntryInfo default. The Shortest cases expect the
  // writer to pick the form, and the flags only say a wide name is present. The 0x23 attributes
  // case expects flags 0, because attributes travel in their own field and set no flag.
  return {
      {"PlainFile", Entry("docs\\readme.txt"), "hello", "docs\\readme.txt", u"", 0},
      {"EmptyFile", Entry("empty"), "", "empty", u"", 0},
      {"Directory", With(Entry("docs"), [](EntryInfo &i) {
         // A directory needs both the directory marker and the directory attribute, and its
         // expected flags are kFileDirectoryMask.
         i.directory = true;
         i.attributes = FILE_ATTRIBUTE_DIRECTORY;
       }),
       "", "docs", u"", kFileDirectoryMask},
      {"ReadOnlyHiddenAttributes", With(Entry("h"), [](EntryInfo &i) { i.attributes = 0x23; }), "x", "h", u"", 0},
      {"Utf8NameForm", With(Entry("Gr\x81\xE1" "e", u"Gr\u00FC\u00DFe"),
                            [](EntryInfo &i) { i.nameForm = UnicodeNameForm::kUtf8; }),
       "u", "Gr\x81\xE1" "e", u"Gr\u00FC\u00DFe", kFileUnicode},
      {"RelativeNameForm", With(Entry("Gr\x81\xE1" "e", u"Gr\u00FC\u00DFe"),
                                [](EntryInfo &i) { i.nameForm = UnicodeNameForm::kRelative; }),
       "u", "Gr\x81\xE1" "e", u"Gr\u00FC\u00DFe", kFileUnicode},
      {"CyrillicShortest", Entry("??????\\???.txt", u"\u041F\u0440\u0438\u0432\u0435\u0442\\\u043C\u0438\u0440.txt"),
       "c", "??????\\???.txt", u"\u041F\u0440\u0438\u0432\u0435\u0442\\\u043C\u0438\u0440.txt", kFileUnicode},
      {"KanaShortestIsRelative", Entry("????????", u"\u3072\u3089\u304C\u306A\u306E\u306A\u307E\u3048"), "k",
       "????????", u"\u3072\u3089\u304C\u306A\u306E\u306A\u307E\u3048", kFileUnicode},
      {"SurrogatePairsRelative", With(Entry("a?b", u"a\U0001F600b"),
                                      [](EntryInfo &i) { i.nameForm = UnicodeNameForm::kRelative; }),
       "e", "a?b", u"a\U0001F600b", kFileUnicode},
      {"SurrogatePairsUtf8", With(Entry("a?b", u"a\U0001F600b"),
                                  [](EntryInfo &i) { i.nameForm = UnicodeNameForm::kUtf8; }),
       "e", "a?b", u"a\U0001F600b", kFileUnicode},
      {"VersionSuffix", With(Entry("file.txt;2"), [](EntryInfo &i) { i.extraFlags = kFileVersion; }), "v",
       "file.txt;2", u"", kFileVersion},
      {"SolidAndSplitFlagsAsGiven",
       With(Entry("s"), [](EntryInfo &i) { i.extraFlags = kFileSolid | kFileSplitBefore; }), "s", "s", u"",
       kFileSolid | kFileSplitBefore},
      {"ExactModificationTime", With(Entry("t"), [](EntryInfo &i) {
         // Second 15 is odd and the remainder is nonzero, so DOS time alone cannot hold this time.
         // The case therefore expects kFileExtTime.
         i.times.mtime = ToExactTime({2023, 7, 4, 13, 14, 15, 1234567});
       }),
       "t", "t", u"", kFileExtTime},
      {"CreationAndAccessTimes", With(Entry("t"), [](EntryInfo &i) {
         // Setting creation and access times also requires the extended time flag, even though the
         // modification time keeps the even default.
         i.times.ctime = ToExactTime({2001, 2, 3, 4, 5, 6, 0x120000});
         i.times.atime = ToExactTime({2002, 2, 3, 4, 5, 7, 0});
       }),
       "t", "t", u"", kFileExtTime},
      {"Salt", With(Entry("enc"), [](EntryInfo &i) { i.salt = std::array<uint8_t, 8>{9, 8, 7, 6, 5, 4, 3, 2}; }),
       "data", "enc", u"", kFileSalt},
      {"Forced64BitSizes", With(Entry("big"), [](EntryInfo &i) { i.largeSizes = true; }), "0123456789", "big",
       u"", kFileLarge},
  };
}

// Each case's fault string becomes its test name, so it must be unique and use only identifier
// characters.
INSTANTIATE_TEST_SUITE_P(Cases, EntryRoundTrip, ::testing::ValuesIn(EntryCases()),
                         [](const auto &info) { return std::string(info.param.fault); });

// The reader must return the odd second 15 and the full remainder 1234567 for mtime, and ctime
// must come back with its own year, second and remainder. atime was never set, so it stays unset.
TEST_F(ArchiveWriterTest, ExactTimesKeepTheOddSecondAndTheRemainder) {
  EntryInfo info = Entry("t");
  info.times.mtime = ToExactTime({2023, 7, 4, 13, 14, 15, 1234567});
  info.times.ctime = ToExactTime({2001, 2, 3, 4, 5, 6, 0x120000});
  Written w(OneEntryArchive(info, {}));
  ASSERT_NE(w.archive.ReadHeader(), 0u);
  const FileHeader &h = w.archive.fileHead;
  EXPECT_EQ(h.mtime.second, 15u);
  EXPECT_EQ(h.mtime.remainder, 1234567u);
  EXPECT_EQ(h.ctime.year, 2001u);
  EXPECT_EQ(h.ctime.second, 6u);
  EXPECT_EQ(h.ctime.remainder, 0x120000u);
  EXPECT_FALSE(h.atime.IsSet());
}

TEST_F(ArchiveWriterTest, DosTimesAreClampedToTheirRange) {
  // 1970 is before the DOS date range, so it clamps to the earliest date, with only month 1 and
  // day 1 set and every time field zero.
  EXPECT_EQ(ToExactTime({1970, 1, 1, 0, 0, 0, 0}).dosTime, (1u << 21) | (1u << 16));
  ExactTime late = ToExactTime({2200, 1, 1, 0, 0, 0, 0});
  TimeStamp t;
  // 2200 is past the DOS range, so decoding the clamped value gives the last year, 2107, and month
  // 12.
  t.SetDos(late.dosTime);
  EXPECT_EQ(t.year, 2107u);
  EXPECT_EQ(t.month, 12u);
}

// ---------------------------------------------------------------------------
// The relative name form

struct RelativeCase {
  const char *fault;
  std::string oem;
  std::u16string wide;
};

class RelativeNames : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(RelativeNames, DecodeToTheSameName) {
  const RelativeCase &c = GetParam();
  // Lays the field out as the OEM name, a NUL, then the coded bytes, and passes the decoder both
  // the whole field and the coded part after the NUL.
  Bytes coded = EncodeRelativeName(c.oem, c.wide);
  Bytes field(c.oem.begin(), c.oem.end());
  field.push_back(0);
  field.insert(field.end(), coded.begin(), coded.end());
  // 1024 units is room for every case here, including the 300-unit run.
  wchar out[1024];
  size_t n = DecodeRelativeName(field.data(), field.size(), field.data() + c.oem.size() + 1, coded.size(), out, 1024);
  EXPECT_EQ(std::u16string(out, n), c.wide);
}

// The cases cover a wide name equal to the OEM name, a one-character name, OEM bytes that differ
// from the wide units, two different high bytes in one name, a wide name longer than its OEM name,
// runs of 300 and a surrogate pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelativeNames,
    ::testing::Values(RelativeCase{"SameAsOem", "readme.txt", u"readme.txt"},
                      RelativeCase{"OneCharacter", "a", u"a"},
                      RelativeCase{"LatinOneAgainstCodePage437", "Gr\x81\xE1" "e", u"Gr\u00FC\u00DFe"},
                      RelativeCase{"CyrillicWithQuestionMarks", "????.txt", u"\u0414\u0430\u043D\u044B.txt"},
                      RelativeCase{"ShiftedRunUnderTheHighByte", "ABCDEFGH", u"\u0441\u0442\u0443\u0444\u0445\u0446\u0447\u0448"},
                      RelativeCase{"TwoHighBytes", "?\?-?\?", u"\u4E2D\u6587-\u0430\u0431"},
                      RelativeCase{"LongerThanTheOemName", "ab", u"abcdefgh"},
                      RelativeCase{"LongRunsOverOneHundredTwentyNine", std::string(300, 'x'),
                                   std::u16string(300, u'x')},
                      RelativeCase{"SurrogatePairs", "a?b", u"a\U0001F600b"}),
    [](const auto &info) { return std::string(info.param.fault); });

// Each expectation pins the exact coded bytes, so a change to the encoder's choice of opcode shows
// up here even when decoding still works.
TEST(RelativeNameEncoder, UsesEachOpcodeWhereItPays) {
  // high byte 0, one flags byte, copy run of 3 ("abc" from the OEM name)
  EXPECT_EQ(EncodeRelativeName("abc", u"abc"), (Bytes{0x00, 0xC0, 0x01}));
  // a unit below 0x100 that the OEM name does not have: opcode 0
  EXPECT_EQ(EncodeRelativeName("?", u"\u00E9"), (Bytes{0x00, 0x00, 0xE9}));
  // units with the common high byte: opcode 1; another high byte: opcode 2
  EXPECT_EQ(EncodeRelativeName("??", u"\u0430\u4E2D"), (Bytes{0x04, 0x60, 0x30, 0x2D, 0x4E}));
  // a run shifted by a correction under the high byte: opcode 3 with 0x80
  EXPECT_EQ(EncodeRelativeName("ABC", u"\u0446\u0447\u0448"), (Bytes{0x04, 0xC0, 0x81, 0x05}));
}

TEST(RelativeNameEncoder, RandomNamesRoundTrip) {
  // The fixed seed makes every round repeat exactly, so a failing round number can be reproduced.
  std::mt19937 random(1234);
  // The alphabet mixes ASCII, units just below and at 0x100, Cyrillic, a CJK unit and a lone high
  // surrogate, so high bytes change often within a name.
  const char16_t alphabet[] = {u'a', u'b', u'.', u'\\', 0xE9, 0x430, 0x431, 0x4E2D, 0xFF, 0x100, 0xD83D};
  for (int round = 0; round < 500; round++) {
    size_t length = 1 + random() % 200;
    std::u16string wide;
    std::string oem;
    for (size_t i = 0; i < length; i++) {
      char16_t unit = alphabet[random() % (sizeof(alphabet) / sizeof(alphabet[0]))];
      wide.push_back(unit);
      // Non-ASCII units get either '?' or a byte that differs from the unit, so the OEM name never
      // matches the wide name where the encoder could simply copy it.
      oem.push_back(unit < 0x80 ? static_cast<char>(unit) : random() % 2 ? '?' : static_cast<char>(0x80 + (unit & 0x7F)));
    }
    Bytes field = MakeUnicodeNameField(oem, wide, UnicodeNameForm::kRelative);
    wchar out[1024];
    // The coded part starts after the OEM bytes and their NUL. Its length is the rest of the
    // field.
    size_t n = DecodeRelativeName(field.data(), field.size(), field.data() + oem.size() + 1,
                                  field.size() - oem.size() - 1, out, 1024);
    ASSERT_EQ(std::u16string(out, n), wide) << "round " << round;
  }
}

TEST(RelativeNameEncoder, ShortestFormIsTheSmallerOne) {
  // Kana share one high byte: one OEM byte and one coded byte each, against three in UTF-8.
  std::u16string kana = u"\u3072\u3089\u304C\u306A\u306E\u306A\u307E\u3048";
  Bytes shortest = MakeUnicodeNameField("????????", kana, UnicodeNameForm::kShortest);
  EXPECT_EQ(shortest, MakeUnicodeNameField("????????", kana, UnicodeNameForm::kRelative));
  EXPECT_LT(shortest.size(), WideToUtf8(kana).size());
  // Cyrillic takes two bytes in UTF-8, which the OEM name plus its coding cannot beat.
  std::u16string cyrillic = u"\u041F\u0440\u0438\u0432\u0435\u0442";
  EXPECT_EQ(MakeUnicodeNameField("??????", cyrillic, UnicodeNameForm::kShortest), ToBytes(WideToUtf8(cyrillic)));
}

// ---------------------------------------------------------------------------
// Installer prefix, comments, sub-blocks and other blocks

TEST_F(ArchiveWriterTest, InstallerPrefixGivesTheArchiveOffset) {
  MemorySink sink;
  ArchiveWriter writer(sink);
  // WritePrefix accepts the 30000 filler bytes. The offset it creates is checked on both sides:
  // ArchiveStart on the writer and sfxSize on the reader.
  ASSERT_TRUE(writer.WritePrefix(Filler(30000)));
  ASSERT_TRUE(writer.WriteMarker());
  ASSERT_TRUE(writer.WriteMainHeader());
  ASSERT_TRUE(writer.AddEntry(Entry("a"), ToBytes("abc")));
  ASSERT_TRUE(writer.WriteEndArchive());
  EXPECT_EQ(writer.ArchiveStart(), 30000u);
  Written w(sink.bytes);
  EXPECT_EQ(w.archive.sfxSize, 30000u);
  ASSERT_NE(w.archive.ReadHeader(), 0u);
  // The entry's data must still be readable at its place after the prefix.
  EXPECT_EQ(w.Data(3), ToBytes("abc"));
}

struct PrefixCase {
  const char *fault;
  Bytes prefix;
  bool accepted;
};

class InstallerPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(InstallerPrefix, IsRefusedWhereTheReaderWouldNotFindTheArchive) {
  MemorySink sink;
  ArchiveWriter writer(sink);
  // WritePrefix itself succeeds for every case. Whether the prefix is acceptable is only decided
  // by WriteMarker.
  ASSERT_TRUE(writer.WritePrefix(GetParam().prefix));
  EXPECT_EQ(writer.WriteMarker(), GetParam().accepted) << writer.Error();
}

// Expected results: accepted at 0, 7 and 524272 bytes; refused at 1, 6 and 524273 bytes; and
// refused for a prefix that contains a marker block of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerPrefix,
    ::testing::Values(PrefixCase{"NoPrefix", {}, true}, PrefixCase{"SevenBytes", Filler(7), true},
                      PrefixCase{"SixBytesAreNeverSearched", Filler(6), false},
                      PrefixCase{"OneByte", Filler(1), false},
                      PrefixCase{"LastSearchedOffset", Filler(524272), true},
                      PrefixCase{"BeyondTheSearch", Filler(524273), false},
                      PrefixCase{"ModuleHoldingTheSignature", Cat({Filler(100), MarkerBlock(), Filler(100)}), false}),
    [](const auto &info) { return std::string(info.param.fault); });

struct CommentCase {
  const char *fault;
  Bytes text;
  bool utf16;
};

class CommentBlocks : public ::testing::TestWithParam<CommentCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

// Writes a comment before the entry. Opening sets hasComment, and the first header read is the
// comment sub-block.
TEST_P(CommentBlocks, AreFoundByIsArchiveAndCarryTheirText) {
  const CommentCase &c = GetParam();
  MemorySink sink;
  ArchiveWriter writer(sink);
  ASSERT_TRUE(writer.WriteMarker());
  ASSERT_TRUE(writer.WriteMainHeader());
  ASSERT_TRUE(writer.WriteComment(c.text, c.utf16));
  ASSERT_TRUE(writer.AddEntry(Entry("a"), ToBytes("x")));
  ASSERT_TRUE(writer.WriteEndArchive());
  Written w(sink.bytes);
  EXPECT_TRUE(w.archive.hasComment);
  ASSERT_NE(w.archive.ReadHeader(), 0u);
  FileHeader &sub = w.archive.subHead;
  EXPECT_EQ(w.archive.curHeaderType, kSubHead);
  EXPECT_STREQ(sub.fileName, "CMT");
  // Bit 0 of the attributes marks UTF-16 text.
  EXPECT_EQ(sub.fileAttr & 1, c.utf16 ? 1u : 0u);
  EXPECT_EQ(sub.method, kMethodStored);
  EXPECT_LE(sub.unpVer, 36);
  // The stored header CRC must equal the CRC the reader computed over the header.
  EXPECT_EQ(sub.headCrc, w.archive.headerCrc);
  EXPECT_EQ(sub.fileCrc, Crc32Of(c.text.data(), c.text.size()));
  // The packed size equals the text length, since comments are stored. For the empty case Data
  // reads nothing.
  EXPECT_EQ(w.Data(sub.packSize), c.text);
  EXPECT_EQ(errorHandler.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommentBlocks,
    ::testing::Values(CommentCase{"Ansi", ToBytes("Title=Setup\r\nPath=C:\\App\r\n"), false},
                      CommentCase{"Utf16", Bytes{'A', 0, 'B', 0, 0x30, 0x04}, true},
                      CommentCase{"Empty", Bytes{}, false}),
    [](const auto &info) { return std::string(info.param.fault); });

// A named sub-block after the entry, then a generic long block of type 0x77, then an end block
// that carries a volume number.
TEST_F(ArchiveWriterTest, NamedSubBlockCarriesItsOwnDataAndPackedData) {
  MemorySink sink;
  ArchiveWriter writer(sink);
  ASSERT_TRUE(writer.WriteMarker());
  ASSERT_TRUE(writer.WriteMainHeader());
  ASSERT_TRUE(writer.AddEntry(Entry("a"), ToBytes("x")));
  SubBlockInfo stream;
  stream.name = "STM";
  stream.subData = {':', 0, 's', 0};
  stream.data = ToBytes("stream contents");
  ASSERT_TRUE(writer.WriteSubBlock(stream));
  ASSERT_TRUE(writer.WriteGenericBlock(0x77, kLongBlock, Filler(100)));
  ASSERT_TRUE(writer.WriteEndArchive({kEndVolNumber, 0, 4}));
  Written w(sink.bytes);
  // SearchBlock skips the file entry to reach the sub-block.
  EXPECT_NE(w.archive.SearchBlock(kSubHead), 0u);
  EXPECT_STREQ(w.archive.subHead.fileName, "STM");
  // The four subData bytes come back in the header, separate from the stream contents that follow
  // as data.
  EXPECT_EQ(Bytes(w.archive.subHead.subData.buffer, w.archive.subHead.subData.buffer + 4), stream.subData);
  EXPECT_EQ(w.Data(stream.data.size()), stream.data);
  w.archive.SeekToNext();
  ASSERT_NE(w.archive.ReadHeader(), 0u);
  EXPECT_EQ(w.archive.curHeaderType, 0x77u);
  // The block must end 11 header bytes plus its 100 data bytes after its start, so SeekToNext
  // lands on the end block.
  EXPECT_EQ(w.archive.nextBlockPos, w.archive.curBlockPos + 11 + 100);
  w.archive.SeekToNext();
  ASSERT_NE(w.archive.ReadHeader(), 0u);
  EXPECT_EQ(w.archive.endArcHead.volNumber, 4);
  EXPECT_EQ(errorHandler.exitCode, 0);
}

class FailingSource : public DataSource {
 public:
  // Every read reports failure.
  long Read(void *, size_t) override { return -1; }
};

TEST_F(ArchiveWriterTest, ReadErrorOfTheSourceFailsTheEntry) {
  MemorySink sink;
  ArchiveWriter writer(sink);
  ASSERT_TRUE(writer.WriteMarker());
  FailingSource source;
  // The entry fails because of the source. WriteFailed stays false because the sink itself never
  // failed, and the message names the read error.
  EXPECT_FALSE(writer.AddEntry(Entry("bad"), &source));
  EXPECT_FALSE(writer.WriteFailed());
  EXPECT_NE(writer.Error().find("read error"), std::string::npos);
}

// A source that can be read only once (a pipe).
class OneShotSource : public MemorySource {
 public:
  using MemorySource::MemorySource;
  // Refusing to rewind stops the writer from reading the data a second time to store it instead.
  bool Rewind() override { return false; }
};

// Data that does not shrink is stored: the packed data already written is taken back
// and the source read again. A source that cannot go back keeps its packed data
// (larger, still sound). Either way the next entry follows the data exactly.
TEST_F(ArchiveWriterTest, IncompressibleDataIsStoredWhenTheSourceCanBeReadAgain) {
  std::mt19937 rng(5);
  // 3000 pseudo-random bytes from a fixed seed, used as data that does not shrink.
  Bytes noise(3000);
  for (uint8_t &b : noise)
    b = static_cast<uint8_t>(rng());
  PackSettings settings;
  settings.method = kMethodStored + 3;
  for (bool rewindable : {true, false}) {
    MemorySink sink;
    ArchiveWriter writer(sink);
    ASSERT_TRUE(writer.WriteMarker());
    ASSERT_TRUE(writer.WriteMainHeader());
    MemorySource again(noise);
    OneShotSource once(noise);
    ASSERT_TRUE(writer.AddEntry(Entry("noise"), rewindable ? static_cast<DataSource *>(&again) : &once, settings));
    ASSERT_TRUE(writer.AddEntry(Entry("next"), ToBytes("after")));
    ASSERT_TRUE(writer.WriteEndArchive());
    Written w(sink.bytes);
    ASSERT_NE(w.archive.ReadHeader(), 0u);
    FileHeader &h = w.archive.fileHead;
    // With a rewindable source the entry is stored at its exact size. Otherwise it keeps the
    // requested method and a packed size different from 3000.
    EXPECT_EQ(h.method, rewindable ? kMethodStored : settings.method) << rewindable;
    EXPECT_EQ(h.fullPackSize == noise.size(), rewindable) << h.fullPackSize;
    // The CRC is always that of the original data, whichever method was kept.
    EXPECT_EQ(h.fileCrc, Crc32Of(noise.data(), noise.size()));
    if (rewindable) {
      EXPECT_EQ(w.Data(h.fullPackSize), noise);
    }
    w.archive.SeekToNext();
    ASSERT_NE(w.archive.ReadHeader(), 0u);
    // In both passes the next header must be the following entry, which shows the recorded packed
    // size matches the bytes written.
    EXPECT_STREQ(w.archive.fileHead.fileName, "next") << rewindable;
    EXPECT_EQ(w.Data(5), ToBytes("after"));
  }
}

TEST_F(ArchiveWriterTest, NamesTheReaderCannotHoldAreRefused) {
  MemorySink sink;
  ArchiveWriter writer(sink);
  // These are checked without a marker or main header; only the return values matter. A 1024-byte
  // name, an empty name and a name with an embedded NUL are refused.
  EXPECT_FALSE(writer.AddEntry(Entry(std::string(1024, 'n')), Bytes{}));
  EXPECT_FALSE(writer.AddEntry(Entry(""), Bytes{}));
  EXPECT_FALSE(writer.AddEntry(Entry(std::string("a\0b", 3)), Bytes{}));
  // 1023 bytes is the longest name the test expects to be accepted.
  EXPECT_TRUE(writer.AddEntry(Entry(std::string(1023, 'n')), Bytes{}));
}

}  // namespace
