// The archive reader over archives made by the packer's block writer: finding the
// signature, walking the blocks, and every way a header can be short, damaged or
// unusual. Each table row names the fault it would catch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive_builder.h"
#include "platform/strings.h"
#include "ui/headless/headless_ui.h"

namespace {

// Shared fixture for the single tests below; each one starts from a fresh run state, so the exit
// code, broken flags and log it checks come only from that test.
class ArchiveReader : public ::testing::Test {
 protected:
  // The exit code and log are global run state, so without this reset a damaged archive in one
  // test would change the expectations of the next.
  void SetUp() override { ResetRunState(); }
};

// Opens bytes as an archive file; the file lives as long as the object.
class OpenedArchive {
 public:
  // Open only opens the file; whether the bytes are an archive is left to a later IsArchive call,
  // which is what the search and walk tests check. A failed open is recorded as a test failure
  // rather than ending the test.
  explicit OpenedArchive(const Bytes &bytes) : file(bytes) {
    EXPECT_TRUE(archive.Open(file.Path().c_str()));
  }
  // Declared before the archive, so the temporary file is made before the archive opens it and is
  // destroyed after the archive member.
  TempFile file;
  Archive archive;
};

// The block types ReadHeader returns from the first block after the main header
// until it returns 0.
std::vector<uint32> WalkBlocks(Archive &archive) {
  // Assumes IsArchive has left the read position just after the main header; ReadHeader then
  // returns 0 at the end of the file or at a header it refuses.
  std::vector<uint32> types;
  // The cap of 100 ends a walk that never returns 0, such as one that keeps rereading the same
  // block, so such a reader fails the comparison instead of hanging.
  for (int i = 0; i < 100 && archive.ReadHeader() != 0; i++) {
    types.push_back(archive.curHeaderType);
    // ReadHeader leaves the position inside the block; SeekToNext jumps to nextBlockPos, past any
    // packed data, before the next header is read.
    archive.SeekToNext();
  }
  return types;
}

// ---------------------------------------------------------------------------
// Finding the archive

struct SearchCase {
  // Names the case; it also becomes the generated test name, so it must stay a valid identifier.
  const char *fault;
  std::function<Bytes()> build;
  // Expected result of IsArchive(false) on the built bytes.
  bool found;
  // Expected offset of the signature, meaning the number of bytes before the archive; only checked
  // when found is true.
  uint32 sfxSize;
};

class ArchiveSearch : public ::testing::TestWithParam<SearchCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

// Every case builds its own bytes, opens them and runs the search without allowing a damaged main
// header.
TEST_P(ArchiveSearch, FindsTheFirstSignatureInsideTheSearchedBytesOnly) {
  OpenedArchive opened(GetParam().build());
  EXPECT_EQ(opened.archive.IsArchive(false), GetParam().found);
  if (GetParam().found) {
    EXPECT_EQ(opened.archive.sfxSize, GetParam().sfxSize);
    // The signature (marker) block is 7 bytes, so the main header starts at sfxSize + 7; for the
    // archive after 100000 bytes that is 100007.
    EXPECT_EQ(opened.archive.curBlockPos, GetParam().sfxSize + 7) << "main header position";
    // The marker and the 13-byte main header take 20 bytes, so the first block of the walk is at
    // sfxSize + 20, for example 100020.
    EXPECT_EQ(opened.archive.Tell(), GetParam().sfxSize + 20) << "walk starts after the main header";
  }
  // Failing to find an archive is silent here; reporting it is left to OpenAndCheck, tested
  // further down.
  EXPECT_STREQ(HeadlessLogText(), "");
}

// Filler of the given length, then an archive holding only its end block, so the archive's
// signature sits exactly at offset prefix.
Bytes ArchiveAfter(size_t prefix) { return Cat({Filler(prefix), PlainArchive({EndBlock()})}); }

// The table fixes the search range: offset 0 and offsets from 7 up to 524272 are found, offsets 1
// to 6 and 524273 are not. In SignatureInTheSkippedBytesThenAnotherOne the marker at offset 1 lies
// in the unsearched bytes, so the archive after 1 + 7 + 20 bytes, at 28, is the one found.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveSearch,
    ::testing::Values(
        SearchCase{"PlainArchiveAtOffsetZero", [] { return PlainArchive({EndBlock()}); }, true, 0},
        SearchCase{"InstallerWithArchiveAt100000", [] { return ArchiveAfter(100000); }, true, 100000},
        SearchCase{"ArchiveRightAfterTheFirstSevenBytes", [] { return ArchiveAfter(7); }, true, 7},
        SearchCase{"LastOffsetSearched524272", [] { return ArchiveAfter(524272); }, true, 524272},
        SearchCase{"OneByteTooLate524273", [] { return ArchiveAfter(524273); }, false, 0},
        SearchCase{"OffsetsOneToSixAreNeverSearched", [] { return ArchiveAfter(3); }, false, 0},
        SearchCase{"TwoArchivesTheFirstWins",
                   [] { return Cat({Filler(1000), PlainArchive({EndBlock()}), Filler(50), PlainArchive({})}); },
                   true, 1000},
        SearchCase{"SignatureInTheSkippedBytesThenAnotherOne",
                   [] { return Cat({Bytes{'x'}, MarkerBlock(), Filler(20), PlainArchive({EndBlock()})}); }, true,
                   28},
        SearchCase{"SignatureCutByTheEndOfTheFile",
                   [] {
                     // One hundred bytes of filler and a whole marker block; dropping the last
                     // byte leaves a signature that runs into the end of the file.
                     Bytes bytes = Cat({Filler(100), MarkerBlock()});
                     bytes.pop_back();
                     return bytes;
                   },
                   false, 0},
        SearchCase{"FileShorterThanTheSignature", [] { return Bytes{'Z', 'o', 'x'}; }, false, 0},
        SearchCase{"EmptyFile", [] { return Bytes{}; }, false, 0},
        SearchCase{"SignatureWithoutMainHeader", [] { return Cat({Filler(50), MarkerBlock()}); }, false, 0},
        SearchCase{"MainHeaderOfAnotherType",
                   [] { return Cat({MarkerBlock(), EncodeGenericBlock(0x77, 0, {}), EndBlock()}); }, false, 0}),
    [](const auto &info) { return std::string(info.param.fault); });

// ---------------------------------------------------------------------------
// Walking the blocks: the headers read, the exit code, the log.

struct WalkCase {
  // Case name, also used as the generated test name; a std::string here because the header-cut
  // cases build their names in a loop.
  std::string fault;
  std::function<Bytes()> build;
  // Types of the blocks ReadHeader returns before it returns 0, as collected by WalkBlocks.
  std::vector<uint32> blocks;  // types read after the main header
  // Expected errorHandler.exitCode after the walk; the table uses 0, 1 when a damaged CRC or
  // missing data is only reported, and 3 when a header is refused.
  int exitCode;
  // Compared whole against the log, so any extra or missing message fails the case.
  std::string log;  // the whole log
  // Expected value of the archive's brokenHeader flag after the walk.
  bool broken;
};

class ArchiveWalk : public ::testing::TestWithParam<WalkCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

// The search, comment scan and walk all go through ReadHeader, so one table covers both where the
// walk stops and what it reports.
TEST_P(ArchiveWalk, ReadsEveryFieldInsideTheBytesReadAndReportsDamage) {
  const WalkCase &c = GetParam();
  OpenedArchive opened(c.build());
  // A failed search would make the walk meaningless, so the case stops here instead of reporting a
  // second, misleading failure.
  ASSERT_TRUE(opened.archive.IsArchive(false));
  ResetRunState();  // the comment scan of IsArchive reads the first blocks too
  EXPECT_EQ(WalkBlocks(opened.archive), c.blocks);
  EXPECT_EQ(errorHandler.exitCode, c.exitCode);
  EXPECT_EQ(HeadlessLogText(), c.log);
  // Set for refused or CRC-damaged headers, but not for packed data that runs past the end of the
  // file.
  EXPECT_EQ(opened.archive.brokenHeader, c.broken);
}

// The expected message when no name was taken from the header, which is the case for every header
// refused before its name is read.
const std::string kCorruptUnnamed = "! The file \"???\" header is corrupt\n";

// Overwrites the little-endian header size at bytes 5 and 6 and leaves the CRC at bytes 0 and 1 as
// encoded.
Bytes WithHeaderSize(Bytes header, uint16 size) {
  header[5] = static_cast<uint8_t>(size);
  header[6] = static_cast<uint8_t>(size >> 8);
  return header;
}

// The header with other flags and its CRC made right again.
Bytes WithFlags(Bytes header, uint16 flags) {
  // Flags are the little-endian word at bytes 3 and 4.
  header[3] = static_cast<uint8_t>(flags);
  header[4] = static_cast<uint8_t>(flags >> 8);
  // The CRC is taken over the whole changed header, so the only fault left is the one the new
  // flags cause, not a CRC mismatch.
  uint16 crc = HeaderCrc16(header.data(), header.size());
  header[0] = static_cast<uint8_t>(crc);
  header[1] = static_cast<uint8_t>(crc >> 8);
  return header;
}

// A correct stored file block holding two data bytes, placed before a faulty block so a case shows
// the walk reading it and then stopping at the fault.
Bytes FileA() { return FileBlock(Stored("a.txt", "xy"), "xy"); }

// A file header whose CRC is right but whose last k bytes are missing from the file.
Bytes CutAfter(Bytes bytes, size_t keep) {
  // Shortening only; a larger keep would instead pad the bytes with zeros.
  bytes.resize(keep);
  return bytes;
}

std::vector<WalkCase> WalkCases() {
  // Most cases put FileA first, so the expected blocks begin with kFileHead and an empty list
  // means the very first header was refused.
  std::vector<WalkCase> cases = {
      {"FileEndingAfterACompleteBlock", [] { return PlainArchive({FileA()}); }, {kFileHead}, 0, "", false},
      {"EndOfArchiveBlockThenEndOfFile", [] { return PlainArchive({FileA(), EndBlock()}); },
       {kFileHead, kEndArcHead}, 0, "", false},
      {"HeadSizeBelowSeven",
       [] { return PlainArchive({FileA(), WithHeaderSize(EncodeGenericBlock(0x77, 0, {}), 6)}); },
       {kFileHead}, 3, kCorruptUnnamed, true},
      {"HeadSizeSmallerThanTheFileHeaderFields",
       [] {
         // A header size of 20 is too small to hold the fields of a file header.
         HeaderOverrides o;
         o.headSize = 20;
         // The 40 filler bytes keep the file longer than the header, so only the header size, not
         // the end of the file, can explain the refusal.
         return PlainArchive({FileA(), EncodeFileHeader(Stored("b"), o), Filler(40)});
       },
       {kFileHead}, 3, kCorruptUnnamed, true},
      {"NameSizeReachingPastTheHeader",
       [] {
         FileHeaderFields f = Stored("b.txt");
         // The name length claims 200 bytes, more than the encoded header holds; the 300 filler
         // bytes after it keep the end of the file out of the case.
         f.nameSize = 200;
         return PlainArchive({FileA(), EncodeFileHeader(f), Filler(300)});
       },
       {kFileHead}, 3, kCorruptUnnamed, true},
      {"ExtendedTimeFlagWithoutTheField",
       [] {
         FileHeaderFields f = Stored("b.txt");
         // The flag promises an extended time field that the encoder does not write.
         f.flags = kFileExtTime;
         return PlainArchive({FileA(), EncodeFileHeader(f), EndBlock()});
       },
       {kFileHead}, 3, kCorruptUnnamed, true},
      {"ExtendedTimeGroupsAskingForMoreBytesThanThereAre",
       [] {
         FileHeaderFields f = Stored("b.txt");
         f.flags = kFileExtTime;
         f.extTime = {0x00, 0xF8};  // mtime with 3 remainder bytes, none present
         return PlainArchive({EncodeFileHeader(f), EndBlock()});
       },
       {}, 3, kCorruptUnnamed, true},
      {"LargeSizeFlagWithoutTheHighFields",
       [] {
         // The flag is added after encoding, so the header lacks the high size fields the flag
         // asks for, while WithFlags keeps its CRC right.
         FileHeaderFields f = Stored("");
         return PlainArchive({FileA(), WithFlags(EncodeFileHeader(f), kFileLarge)});
       },
       {kFileHead}, 3, kCorruptUnnamed, true},
      {"GenericBlockAnnouncingDataWithoutTheSizeField",
       [] { return PlainArchive({FileA(), HeaderBuilder(0x77, kLongBlock).Finish()}); }, {kFileHead}, 3,
       kCorruptUnnamed, true},
      {"HeaderLongerThanTheRestOfTheFile",
       [] {
         Bytes header = EncodeFileHeader(Stored("b.txt"));
         // The header is complete except for its last byte, which falls past the end of the file.
         return PlainArchive({FileA(), CutAfter(header, header.size() - 1)});
       },
       {kFileHead}, 3, kCorruptUnnamed, true},
      {"GenericBlockWithDataIsPassedOver",
       [] { return PlainArchive({EncodeGenericBlock(0x77, kLongBlock, Filler(1000)), FileA(), EndBlock()}); },
       {0x77, kFileHead, kEndArcHead}, 0, "", false},
      {"GenericBlockWithoutDataFlagHasNoData",
       [] { return PlainArchive({EncodeGenericBlock(0x79, 0, {}, Filler(5)), FileA()}); }, {0x79, kFileHead}, 0,
       "", false},
      {"PackedSizePastTheEndOfTheFile",
       [] {
         // The header says 1000 packed bytes while only 13 follow; the header itself is sound, so
         // it is returned and only the end of the archive is reported, with exit 1 and
         // brokenHeader clear.
         FileHeaderFields f = Stored("big");
         f.packSize = 1000;
         return PlainArchive({FileBlock(f, "only a little")});
       },
       {kFileHead}, 1, "! Unexpected end of archive\n", false},
      {"PackedSizeBeyondAnyFilePosition",
       [] {
         FileHeaderFields f = Stored("huge");
         f.flags = kFileLarge;
         // Far past any file offset, yet adding it to the block's position does not wrap, so this
         // ends like the case before it.
         f.packSize = 0x4000000000000000ull;
         return PlainArchive({EncodeFileHeader(f)});
       },
       {kFileHead}, 1, "! Unexpected end of archive\n", false},
      {"NextBlockPositionOverflowing",
       [] {
         FileHeaderFields f = Stored("huge");
         f.flags = kFileLarge;
         // Adding this size to the block's position exceeds the 64-bit range; the table expects a
         // refused corrupt header (exit 3, broken) instead of the end-of-archive message.
         f.packSize = 0xFFFFFFFFFFFFFFF0ull;
         return PlainArchive({FileA(), EncodeFileHeader(f)});
       },
       {kFileHead}, 3, kCorruptUnnamed, true},
      {"FileHeaderCrcDamageIsReportedAndAccepted",
       [] {
         HeaderOverrides o;
         o.damageCrc = true;
         // A damaged file header CRC is reported with the header's own name and exit 1, and the
         // header is still returned, so the walk goes on to the end block.
         return PlainArchive({FileBlock(Stored("dir\\a.txt", "xy"), "xy", o), EndBlock()});
       },
       {kFileHead, kEndArcHead}, 1, "! The file \"dir\\a.txt\" header is corrupt\n", true},
      {"SubBlockCrcDamageRenamesTheSubBlock",
       [] {
         HeaderOverrides o;
         o.damageCrc = true;
         // Also reported and accepted, but under a changed name in the log.
         return PlainArchive({SubBlock("CMT", "script", {}, o), FileA()});
       },
       {kSubHead, kFileHead}, 1, "! The file \"CMT- ???\" header is corrupt\n", true},
      {"EndAndGenericBlockCrcsAreNotChecked",
       [] {
         HeaderOverrides o;
         o.damageCrc = true;
         // Neither block type has its CRC checked: no message, exit 0, and brokenHeader stays
         // clear.
         return PlainArchive({EncodeGenericBlock(0x77, 0, {}, {}, o), EncodeEndArcHeader({}, o)});
       },
       {0x77, kEndArcHead}, 0, "", false},
      {"OldCommentBlockReadsThirteenBytesWhateverItsSize",
       [] {
         // The 30 extra bytes are counted in the block's size but not read as fields; the walk
         // still finds FileA after them.
         Bytes block = EncodeGenericBlock(kOldCommentHead, 0, {}, Filler(30));
         return PlainArchive({block, FileA()});
       },
       {kOldCommentHead, kFileHead}, 0, "", false},
  };
  // One case for each cut from 1 to 6 bytes, all shorter than the 7-byte base header of a block,
  // and each expected to be refused.
  for (size_t cut = 1; cut <= 6; cut++) {
    // cut is captured by value, so each lambda keeps its own length after the loop variable is
    // gone.
    cases.push_back({"HeaderCutAfter" + std::to_string(cut) + "Bytes",
                     [cut] { return PlainArchive({FileA(), CutAfter(EncodeEndArcHeader({}), cut)}); },
                     {kFileHead}, 3, kCorruptUnnamed, true});
  }
  // Returned by value and expanded once by ValuesIn when the suite is instantiated.
  return cases;
}

// Names the generated tests after the cases.
INSTANTIATE_TEST_SUITE_P(Cases, ArchiveWalk, ::testing::ValuesIn(WalkCases()),
                         [](const auto &info) { return info.param.fault; });

// ---------------------------------------------------------------------------
// Fields of file headers

// Reads the first block after the main header of an archive made of blocks.
class FirstBlock {
 public:
  // The marker and main header come from PlainArchive, so ReadHeader here reads the first listed
  // block.
  explicit FirstBlock(std::initializer_list<Bytes> blocks) : opened(PlainArchive(blocks)) {
    EXPECT_TRUE(opened.archive.IsArchive(false));
    // The header size ReadHeader returns, or 0 when it returns no header.
    size = opened.archive.ReadHeader();
  }
  Archive &archive() { return opened.archive; }
  // The reader's file header fields, filled by the last ReadHeader of a file block.
  FileHeader &file() { return opened.archive.fileHead; }
  OpenedArchive opened;
  size_t size = 0;
};

TEST_F(ArchiveReader, FileHeaderFieldsAndThePositionOfThePackedData) {
  FileHeaderFields f = Stored("dir/sub\\name.txt", "hello");
  f.hostOs = kHostWin32;
  f.unpVer = 29;
  f.fileAttr = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
  Bytes header = EncodeFileHeader(f);
  FirstBlock block({Cat({header, ToBytes("hello")}), EndBlock()});
  FileHeader &h = block.file();
  // ReadHeader returns the size of the header only, not counting the packed data after it.
  EXPECT_EQ(block.size, header.size());
  EXPECT_EQ(block.archive().curHeaderType, kFileHead);
  // Both separators in the stored name come back as backslashes.
  EXPECT_STREQ(h.fileName, "dir\\sub\\name.txt") << "slashes become backslashes";
  // Without the Unicode flag no wide name is made.
  EXPECT_EQ(h.fileNameW[0], 0);
  EXPECT_EQ(h.fullPackSize, 5u);
  EXPECT_EQ(h.fullUnpSize, 5u);
  EXPECT_EQ(h.fileCrc, Crc32Of("hello", 5));
  EXPECT_EQ(h.fileAttr, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(h.method, kMethodStored);
  // The date and second come from the default file time Stored puts in the header.
  EXPECT_EQ(h.mtime.year, 2024u);
  EXPECT_EQ(h.mtime.second, 20u);
  EXPECT_FALSE(h.ctime.IsSet());
  // 7 marker bytes plus 13 main header bytes put the block at 20, so after ReadHeader the position
  // is at the packed data, 20 + header size.
  EXPECT_EQ(block.archive().Tell(), 20 + static_cast<int64>(header.size())) << "at the packed data";
  // The next block lies after the 5 packed bytes.
  EXPECT_EQ(block.archive().nextBlockPos, 20 + static_cast<int64>(header.size()) + 5);
  EXPECT_EQ(errorHandler.exitCode, 0);
}

struct SizeCase {
  // Case name, also the generated test name.
  const char *fault;
  uint16 flags;
  // Values written into the header; with kFileLarge the high halves go into the extra fields.
  uint64 packSize, unpSize;
  // Expected low 32 bits and the high 32 bits of the unpacked size as the header object holds
  // them.
  uint32 wantUnpSize, wantHighUnpSize;
  // Expected 64-bit sizes combined from both halves.
  uint64 wantFullPack, wantFullUnp;
};

class FileHeaderSizes : public ::testing::TestWithParam<SizeCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

TEST_P(FileHeaderSizes, CombineTheHighAndLowHalves) {
  const SizeCase &c = GetParam();
  FileHeaderFields f = Stored("s");
  f.flags = c.flags;
  f.packSize = c.packSize;
  f.unpSize = c.unpSize;
  // Only small packed sizes get that many filler bytes; the huge ones get none, since reading the
  // header does not touch the packed data.
  FirstBlock block({EncodeFileHeader(f), Filler(static_cast<size_t>(c.packSize < 100 ? c.packSize : 0))});
  EXPECT_EQ(block.file().unpSize, c.wantUnpSize);
  EXPECT_EQ(block.file().highUnpSize, c.wantHighUnpSize);
  EXPECT_EQ(block.file().fullPackSize, c.wantFullPack);
  EXPECT_EQ(block.file().fullUnpSize, c.wantFullUnp);
}

// Without kFileLarge an unpacked size of 0xFFFFFFFF gives a low half of 0, a high half of
// 0x7FFFFFFF and a full size of 0x7FFFFFFF << 32; with the flag it is a real size. 0x200000007
// splits into low 7 and high 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileHeaderSizes,
    ::testing::Values(
        SizeCase{"UnknownSizeWithout64BitFields", 0, 10, 0xFFFFFFFF, 0, 0x7FFFFFFF, 10, 0x7FFFFFFFull << 32},
        SizeCase{"AllOnesWith64BitFieldsIsARealSize", kFileLarge, 10, 0xFFFFFFFF, 0xFFFFFFFF, 0, 10, 0xFFFFFFFF},
        SizeCase{"HighHalvesCount", kFileLarge, 0x100000005ull, 0x200000007ull, 7, 2, 0x100000005ull,
                 0x200000007ull},
        SizeCase{"PlainSizes", 0, 3, 3, 3, 0, 3, 3}),
    [](const auto &info) { return std::string(info.param.fault); });

TEST_F(ArchiveReader, NameFieldLongerThan4095BytesIsCutAndTheFieldsAfterItAreTakenFromIt) {
  FileHeaderFields f = Stored(std::string(5000, 'n'));
  FirstBlock block({EncodeFileHeader(f), FileA()});
  // The 5000-byte name field is accepted without an error, but only 1023 characters of it are
  // kept.
  EXPECT_EQ(StrLen(block.file().fileName), 1023u);
  EXPECT_EQ(errorHandler.exitCode, 0);
  block.archive().SeekToNext();
  // The next header is found because the position moves past the whole 5000-byte field, not just
  // the part kept.
  ASSERT_NE(block.archive().ReadHeader(), 0u) << "the walk goes on after the whole field";
  EXPECT_STREQ(block.file().fileName, "a.txt");
}

TEST_F(ArchiveReader, CrcOfParsedBytesOnlyIgnoresBytesAfterTheFields) {
  FileHeaderFields f = Stored("a.txt");
  // With this flag the header CRC covers only the bytes taken as fields, so the trailing tail
  // bytes may change freely.
  f.flags = kFileCrcParsedOnly;
  f.uncovered = ToBytes("tail");
  Bytes header = EncodeFileHeader(f);
  // Flipping the last byte of the header changes only uncovered bytes.
  header.back() ^= 0x55;  // damage a byte the CRC does not cover
  FirstBlock block({header, EndBlock()});
  EXPECT_EQ(errorHandler.exitCode, 0);
  EXPECT_FALSE(block.archive().brokenHeader);

  ResetRunState();
  f.flags = 0;
  // The same header without the flag covers the tail, so the same damage now yields exit 1.
  header = EncodeFileHeader(f);
  header.back() ^= 0x55;
  FirstBlock covered({header, EndBlock()});
  EXPECT_EQ(errorHandler.exitCode, 1) << "without the flag every byte read counts";
}

TEST_F(ArchiveReader, SubBlockDataAndSaltAfterTheName) {
  FileHeaderFields f = Stored("STM", "stream");
  f.type = kSubHead;
  // The salt flag makes 8 salt bytes follow the name and its sub-block data.
  f.flags = kFileSalt;
  // Data placed after the name within the name field; its 4 bytes must come back unchanged in
  // subData.
  f.subData = {':', 0, 'x', 0};
  f.salt = {1, 2, 3, 4, 5, 6, 7, 8};
  FirstBlock block({FileBlock(f, "stream"), EndBlock()});
  FileHeader &sub = block.archive().subHead;
  EXPECT_EQ(block.archive().curHeaderType, kSubHead);
  EXPECT_STREQ(sub.fileName, "STM");
  ASSERT_EQ(sub.subData.size, 4u);
  EXPECT_EQ(Bytes(sub.subData.buffer, sub.subData.buffer + 4), f.subData);
  EXPECT_EQ(Bytes(sub.salt, sub.salt + 8), Bytes(f.salt.begin(), f.salt.end()));
  EXPECT_EQ(errorHandler.exitCode, 0);
}

TEST_F(ArchiveReader, SubBlockWithoutDataForgetsTheDataOfTheOneBefore) {
  // The first sub-block carries 2 data bytes, the second none, read one after the other into the
  // same subHead.
  OpenedArchive opened(PlainArchive({SubBlock("STM", "a", {'n', 0}), SubBlock("ACL", "b"), EndBlock()}));
  ASSERT_TRUE(opened.archive.IsArchive(false));
  ASSERT_NE(opened.archive.ReadHeader(), 0u);
  EXPECT_EQ(opened.archive.subHead.subData.size, 2u);
  opened.archive.SeekToNext();
  ASSERT_NE(opened.archive.ReadHeader(), 0u);
  EXPECT_STREQ(opened.archive.subHead.fileName, "ACL");
  // The size is cleared, so data of the earlier sub-block does not carry over to the one without
  // data.
  EXPECT_EQ(opened.archive.subHead.subData.size, 0u);
}

TEST_F(ArchiveReader, EndOfArchiveFields) {
  EndArcFields end;
  // All three optional flags, so the data CRC and volume number are both present in the header.
  end.flags = kEndDataCrc | kEndVolNumber | kEndNextVolume;
  end.arcDataCrc = 0x12345678;
  end.volNumber = 3;
  FirstBlock block({EncodeEndArcHeader(end)});
  // The 7-byte base header plus the data CRC and volume number fields makes 13 bytes.
  EXPECT_EQ(block.size, 13u);
  EXPECT_EQ(block.archive().endArcHead.arcDataCrc, 0x12345678u);
  EXPECT_EQ(block.archive().endArcHead.volNumber, 3);
  EXPECT_EQ(block.archive().endArcHead.flags, end.flags);
}

// ---------------------------------------------------------------------------
// Extended time

struct TimeCase {
  const char *fault;
  Bytes field;
  // Expected mtime second and remainder; the date itself always comes from the header's DOS time.
  uint32 mtimeSecond, mtimeRemainder;
  // Whether ctime is set, and its expected second and remainder when it is.
  bool ctimeSet;
  uint32 ctimeSecond, ctimeRemainder;
  // Only presence is checked for the access and archive times.
  bool atimeSet, arcTimeSet;
};

class ExtendedTime : public ::testing::TestWithParam<TimeCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

TEST_P(ExtendedTime, GroupsGivePresenceAnOddSecondAndTheHighRemainderBytes) {
  const TimeCase &c = GetParam();
  // Stored gives the header no packed data, so the end of the extended time field is the start of
  // the next block.
  FileHeaderFields f = Stored("t");  // fileTime ends on second 20
  f.flags = kFileExtTime;
  f.extTime = c.field;
  FirstBlock block({EncodeFileHeader(f), EndBlock()});
  FileHeader &h = block.file();
  EXPECT_EQ(errorHandler.exitCode, 0);
  // The extended field changes mtime's second and remainder but keeps the date from the header.
  EXPECT_EQ(h.mtime.year, 2024u) << "mtime keeps the header's DOS time";
  EXPECT_EQ(h.mtime.second, c.mtimeSecond);
  EXPECT_EQ(h.mtime.remainder, c.mtimeRemainder);
  EXPECT_EQ(h.ctime.IsSet(), c.ctimeSet);
  if (c.ctimeSet) {
    EXPECT_EQ(h.ctime.year, 2000u);
    EXPECT_EQ(h.ctime.second, c.ctimeSecond);
    EXPECT_EQ(h.ctime.remainder, c.ctimeRemainder);
  }
  EXPECT_EQ(h.atime.IsSet(), c.atimeSet);
  EXPECT_EQ(h.arcTime.IsSet(), c.arcTimeSet);
  // Equal positions show the reader consumed exactly the bytes the flags announced, no more and no
  // fewer.
  EXPECT_EQ(block.archive().Tell(), block.archive().nextBlockPos) << "every byte of the field consumed";
}

// 2000-01-01 00:00:04 as DOS time, low byte first.
const uint32 kDos2000 = (20u << 25) | (1u << 21) | (1u << 16) | 2;
// Four bytes, low first; the low bits hold the seconds halved, so the 2 stands for 4 seconds, and
// 20 in the year bits is 1980 + 20.
Bytes Dos2000() {
  return {static_cast<uint8_t>(kDos2000), static_cast<uint8_t>(kDos2000 >> 8), static_cast<uint8_t>(kDos2000 >> 16),
          static_cast<uint8_t>(kDos2000 >> 24)};
}

// The flags word is read low byte first; its four nibbles from the top are mtime, ctime, atime and
// archive time, each with bit 8 present, 4 one second added, and a count of remainder bytes that
// fill the remainder from the top. In 0xCF88: mtime C adds one second (21); ctime F adds one (4 +
// 1 = 5) and takes bytes 1, 2, 3 as 0x030201; atime and archive time are only present.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedTime,
    ::testing::Values(
        TimeCase{"NothingPresent", {0x00, 0x00}, 20, 0, false, 0, 0, false, false},
        TimeCase{"MtimePresentCountZero", {0x00, 0x80}, 20, 0, false, 0, 0, false, false},
        TimeCase{"GroupCAddsOneSecond", {0x00, 0xC0}, 21, 0, false, 0, 0, false, false},
        TimeCase{"GroupBTakesThreeBytesLowFirst", {0x00, 0xB0, 0x11, 0x22, 0x33}, 20, 0x332211, false, 0, 0, false,
                 false},
        TimeCase{"OneByteIsTheHighByte", {0x00, 0x90, 0x44}, 20, 0x440000, false, 0, 0, false, false},
        TimeCase{"TwoBytesAreTheMiddleAndHighBytes", {0x00, 0xA0, 0x44, 0x55}, 20, 0x554400, false, 0, 0, false,
                 false},
        TimeCase{"AbsentGroupIgnoresItsOtherBits", {0x00, 0x70}, 20, 0, false, 0, 0, false, false},
        TimeCase{"CtimeBringsItsOwnDosTime", Cat({{0x00, 0x0D}, Dos2000(), {0x99}}), 20, 0, true, 5, 0x990000,
                 false, false},
        TimeCase{"AllFourTimesInOrder", Cat({{0x88, 0xCF}, Dos2000(), {1, 2, 3}, Dos2000(), Dos2000()}), 21, 0,
                 true, 5, 0x030201, true, true}),
    [](const auto &info) { return std::string(info.param.fault); });

// ---------------------------------------------------------------------------
// Unicode names

struct NameCase {
  const char *fault;
  Bytes field;
  // Expected wide name, compared up to its first zero.
  std::u16string wide;      // expected fileNameW
  // Expected narrow name, compared up to its first zero.
  std::string oem;          // expected fileName
  // Whether the Unicode flag is still set after reading; an empty result clears it.
  bool unicodeFlagKept;
};

class UnicodeNames : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

TEST_P(UnicodeNames, DecodeBothFormsWithinTheField) {
  const NameCase &c = GetParam();
  // The name field is set whole below, so the empty name here is not used.
  FileHeaderFields f = Stored("");
  f.flags = kFileUnicode;
  f.nameField = c.field;
  FirstBlock block({EncodeFileHeader(f), EndBlock()});
  FileHeader &h = block.file();
  EXPECT_EQ(std::u16string(h.fileNameW), c.wide);
  EXPECT_EQ(std::string(h.fileName), c.oem);
  EXPECT_EQ((h.flags & kFileUnicode) != 0, c.unicodeFlagKept);
  EXPECT_EQ(errorHandler.exitCode, 0);
}

// The relative form: the narrow name, a zero byte, then the coded bytes from which the wide name
// is rebuilt.
Bytes Field(const std::string &oem, Bytes coded) {
  Bytes field(oem.begin(), oem.end());
  field.push_back(0);
  field.insert(field.end(), coded.begin(), coded.end());
  return field;
}

// Coded bytes start with a high byte; each flags byte holds four 2-bit opcodes, top first. 0 takes
// a byte as a unit, 1 a byte joined with the high byte, 2 two bytes low first, 3 a length byte
// whose low 7 bits plus 2 give units copied from the narrow name. In the correction case, 0x81
// sets the top bit, so 0x05 is added: 'A' becomes 0x46, and with high byte 4 the unit is 0x0446.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnicodeNames,
    ::testing::Values(
        // A field without NUL is UTF-8; the OEM name comes from it (code page 437 on the host).
        NameCase{"Utf8FieldWithoutNul", ToBytes("Gr\xC3\xBC\xC3\x9F" "e/x"), u"Gr\u00FC\u00DFe\\x",
                 "Gr\x81\xE1" "e\\x", true},
        NameCase{"Utf8FourByteSequenceBecomesASurrogatePair", ToBytes("a\xF0\x9F\x98\x80"), u"a\U0001F600", "a?",
                 true},
        NameCase{"Utf8StopsAtTheFirstMalformedSequence", ToBytes("ab\xC3(cd"), u"ab", "ab", true},
        NameCase{"EmptyFieldClearsTheUnicodeFlag", {}, u"", "", false},
        // Relative form: high byte, then flags bytes (top bits first) and operands.
        NameCase{"Opcode0ByteAsUnit", Field("abc", {0x00, 0x00, 'x', 'y', 'z'}), u"xyz", "abc", true},
        NameCase{"Opcode1WithTheHighByte", Field("P", {0x04, 0x54, 0x1F, 0x40, 0x32}), u"\u041F\u0440\u0432", "P",
                 true},
        NameCase{"Opcode2WholeUnit", Field("?", {0x00, 0x80, 0x34, 0x12}), u"\u1234", "?", true},
        NameCase{"Opcode3CopiesOemBytes", Field("abcd", {0x00, 0xC0, 0x02}), u"abcd", "abcd", true},
        NameCase{"Opcode3WithCorrectionAddsToOemBytes", Field("ABC", {0x04, 0xFF, 0x81, 0x05}),
                 u"\u0446\u0447\u0448", "ABC", true},
        NameCase{"CopyPastTheOemNameReadsTheCodedBytes", Field("ab", {0x41, 0xCC, 0x00, '-', 0x00}),
                 u"ab-A\u00CC", "ab", true},
        NameCase{"CopyPastTheFieldReadsZeros", Field("ab", {0x41, 0x03, 'x', 'y', 'z', 0x05}),
                 u"xyzA\u0003xyz\u0005", "ab", true},
        NameCase{"FieldEndingOnAFlagsByteReadsAZero", Field("ab", {0x00, 0x00}), u"", "ab", false},
        NameCase{"OperandMissingAtTheEndReadsAZero", Field("ab", {0x00, 0x10, 'q'}), u"q", "ab", true},
        NameCase{"MixedOpcodesInOneFlagsByte", Field("hello", {0x01, 0x1B, 'H', 0x00, 0x34, 0x12, 0x01}),
                 u"H\u0100\u1234lo", "hello", true}),
    [](const auto &info) { return std::string(info.param.fault); });

TEST_F(ArchiveReader, RelativeNameLongerThanTheBufferIsCutAt1023Units) {
  // Each copied unit gets high byte 4, so no unit is 0, and a zero unit cannot end the name before
  // the 1023-unit limit.
  Bytes coded = {0x04};  // a high byte, so that no unit is 0
  for (int i = 0; i < 3; i++) {  // three flags bytes of four long runs: 12 x 129 units
    coded.push_back(0xFF);
    for (int k = 0; k < 4; k++) {
      // Length byte 0x7F with the top bit set gives 0x7F + 2 = 129 units and a correction byte;
      // twelve such runs make 1548 units, more than the buffer holds.
      coded.push_back(0x80 | 0x7F);
      coded.push_back(1);
    }
  }
  FileHeaderFields f = Stored("");
  f.flags = kFileUnicode;
  f.nameField = Field("x", coded);
  FirstBlock block({EncodeFileHeader(f), EndBlock()});
  // The name is cut at 1023 units, and the cut is not an error.
  EXPECT_EQ(WcsLen(block.file().fileNameW), 1023u);
  EXPECT_EQ(errorHandler.exitCode, 0);
}

// ---------------------------------------------------------------------------
// PrepareFileHeader and host attributes

TEST_F(ArchiveReader, OldVersionDirectoryAttributeMakesADirectory) {
  FileHeaderFields f = Stored("old");
  // With unpacked version 15 the directory attribute alone decides; the header carries no
  // directory flags.
  f.unpVer = 15;
  f.fileAttr = FILE_ATTRIBUTE_DIRECTORY;
  FirstBlock block({EncodeFileHeader(f), EndBlock()});
  EXPECT_TRUE(block.archive().IsDirectory());
  // Reading sets the directory mask in the flags, so later code that looks only at the flags also
  // sees a directory.
  EXPECT_EQ(block.file().flags & kFileDirectoryMask, kFileDirectoryMask);
}

struct HostCase {
  const char *fault;
  // Host system code written into the header; 6 is taken as given.
  uint8_t hostOs;
  bool directory;
  uint32 attr;
  // Attributes expected right after ReadHeader and after ConvertHostAttributes.
  uint32 afterRead, afterConvert;
};

class HostAttributes : public ::testing::TestWithParam<HostCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

TEST_P(HostAttributes, AreKeptOrReplacedByHost) {
  const HostCase &c = GetParam();
  FileHeaderFields f = Stored("h");
  f.hostOs = c.hostOs;
  f.fileAttr = c.attr;
  if (c.directory)
    f.flags = kFileDirectoryMask;
  FirstBlock block({EncodeFileHeader(f), EndBlock()});
  EXPECT_EQ(block.file().fileAttr, c.afterRead);
  block.archive().ConvertHostAttributes();
  // Windows attributes stay; Unix modes become 0x20 for a file and 0x10 for a directory. For host
  // 6 this replacement already happens while the header is read.
  EXPECT_EQ(block.file().fileAttr, c.afterConvert);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostAttributes,
    ::testing::Values(HostCase{"WindowsKeepsAttributes", kHostWin32, false, 0x23, 0x23, 0x23},
                      HostCase{"UnixFileGetsArchive", kHostUnix, false, 0x81A4, 0x81A4, 0x20},
                      HostCase{"UnixDirectoryGetsDirectory", kHostUnix, true, 0x41ED, 0x41ED, 0x10},
                      HostCase{"HostSixReplacedWhenRead", 6, false, 0x1234, 0x20, 0x20},
                      HostCase{"HostSixDirectory", 6, true, 0x1234, 0x10, 0x10}),
    [](const auto &info) { return std::string(info.param.fault); });

TEST_F(ArchiveReader, VolumeLabelIsAWindowsEntryWithTheLabelAttribute) {
  FileHeaderFields f = Stored("LABEL");
  // Attribute 0x08 marks the entry as a volume label when the header's host is Windows.
  f.fileAttr = 0x08;
  FirstBlock block({EncodeFileHeader(f), EndBlock()});
  EXPECT_TRUE(block.archive().IsVolumeLabel());
  // The host is changed after reading, so IsVolumeLabel checks the current header fields on each
  // call.
  block.file().hostOs = kHostUnix;
  EXPECT_FALSE(block.archive().IsVolumeLabel());
}

// ---------------------------------------------------------------------------
// Main header, comment detection, searching

TEST_F(ArchiveReader, MainHeaderCrcDamageIsRefusedUnlessAllowed) {
  HeaderOverrides o;
  o.damageCrc = true;
  Bytes bytes = Cat({MarkerBlock(), EncodeMainHeader({}, o), EndBlock()});
  // Without permission the damaged main header makes IsArchive fail; it is logged, but the exit
  // code stays 0.
  OpenedArchive strict(bytes);
  EXPECT_FALSE(strict.archive.IsArchive(false));
  EXPECT_STREQ(HeadlessLogText(), "! The archive header is corrupt\n");
  EXPECT_EQ(errorHandler.exitCode, 0);

  ResetRunState();
  OpenedArchive lenient(bytes);
  // When allowed, the same bytes are accepted and the same message is logged.
  EXPECT_TRUE(lenient.archive.IsArchive(true));
  EXPECT_STREQ(HeadlessLogText(), "! The archive header is corrupt\n");
}

struct MainCase {
  const char *fault;
  // Main header fields encoded after the marker, followed by FileA and an end block.
  MainHeaderFields fields;
  bool isArchive;
  int exitCode;
};

class MainHeaderFlags : public ::testing::TestWithParam<MainCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

TEST_P(MainHeaderFlags, DecideWhetherTheArchiveCanBeRead) {
  const MainCase &c = GetParam();
  OpenedArchive opened(Cat({MarkerBlock(), EncodeMainHeader(c.fields), FileA(), EndBlock()}));
  EXPECT_EQ(opened.archive.IsArchive(false), c.isArchive);
  EXPECT_EQ(errorHandler.exitCode, c.exitCode);
  // The flags are stored even when the archive is refused.
  EXPECT_EQ(opened.archive.mainHead.flags, c.fields.flags);
}

// Main header fields with only the flags and, for kMainEncryptVer, the encryption version set.
MainHeaderFields MainWith(uint16 flags, uint8_t encryptVer = 0) {
  MainHeaderFields f;
  f.flags = flags;
  f.encryptVer = encryptVer;
  return f;
}

// Encryption version 36 is accepted and 37 is refused with exit 1; encrypted headers are refused
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainHeaderFlags,
    ::testing::Values(MainCase{"Plain", MainWith(0), true, 0},
                      MainCase{"SolidAndNewNumbering", MainWith(kMainSolid | kMainNewNumbering), true, 0},
                      MainCase{"EncryptVersion36", MainWith(kMainEncryptVer, 36), true, 0},
                      MainCase{"EncryptVersion37NeedsANewerReader", MainWith(kMainEncryptVer, 37), false, 1},
                      MainCase{"EncryptedHeadersAreNotReadYet", MainWith(kMainEncryptedHeaders), false, 1}),
    [](const auto &info) { return std::string(info.param.fault); });

TEST_F(ArchiveReader, SolidFlagIsTakenFromTheMainHeader) {
  OpenedArchive opened(Cat({MarkerBlock(), MainBlock(kMainSolid), EndBlock()}));
  ASSERT_TRUE(opened.archive.IsArchive(false));
  EXPECT_TRUE(opened.archive.solid);
  EXPECT_FALSE(opened.archive.hasComment);
}

TEST_F(ArchiveReader, MainHeaderTooShortForItsFieldsIsNotAnArchive) {
  // One flags word short, so the main header cannot be read.
  Bytes main = HeaderBuilder(kMainHead, 0).Put2(0).Finish();  // 9 bytes: posAv missing
  OpenedArchive opened(Cat({MarkerBlock(), main, EndBlock()}));
  // Unlike a bad CRC, a short header is refused even when damage is allowed, with exit 3 and the
  // unnamed corrupt-header message.
  EXPECT_FALSE(opened.archive.IsArchive(true));
  EXPECT_EQ(errorHandler.exitCode, 3);
  EXPECT_STREQ(HeadlessLogText(), kCorruptUnnamed.c_str());
}

TEST_F(ArchiveReader, OldCommentMainHeaderReadsThirteenBytes) {
  // The CRC of such a header covers its first 13 bytes only.
  Bytes main = EncodeMainHeader(MainWith(kMainOldComment | kMainEncryptVer, 99));
  // Ten comment bytes make the header longer; its size is updated at once, and its CRC is set over
  // the first 13 bytes only.
  main.insert(main.end(), 10, 'c');
  main = WithHeaderSize(main, static_cast<uint16>(main.size()));
  uint16 crc = HeaderCrc16(main.data(), 13);
  main[0] = static_cast<uint8_t>(crc);
  main[1] = static_cast<uint8_t>(crc >> 8);
  OpenedArchive opened(Cat({MarkerBlock(), main, FileA(), EndBlock()}));
  ASSERT_TRUE(opened.archive.IsArchive(false));
  EXPECT_TRUE(opened.archive.hasComment);
  // The encryption version lies past the 13 bytes read, so it is never taken from the header.
  EXPECT_EQ(opened.archive.mainHead.encryptVer, 0) << "not inside the 13 bytes read";
  // The walk starts after the whole header, as its size says, not after the 13 bytes read.
  EXPECT_EQ(opened.archive.Tell(), 7 + static_cast<int64>(main.size())) << "the walk goes on after headSize";
  EXPECT_EQ(WalkBlocks(opened.archive), (std::vector<uint32>{kFileHead, kEndArcHead}));
}

struct CommentCase {
  const char *fault;
  // Builds bytes, starting after the main header, for each case.
  std::function<Bytes()> build;
  // Expected value of hasComment after IsArchive.
  bool hasComment;
};

class CommentDetection : public ::testing::TestWithParam<CommentCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

// IsArchive scans the sub-blocks that follow the main header for one named "CMT" and stops at the
// first other block.
TEST_P(CommentDetection, LooksOnlyAtTheSubBlocksBeforeTheFirstOtherBlock) {
  OpenedArchive opened(GetParam().build());
  ASSERT_TRUE(opened.archive.IsArchive(false));
  EXPECT_EQ(opened.archive.hasComment, GetParam().hasComment);
  // The scan restores the read position and nextBlockPos to 20, the first block after the main
  // header, so the walk begins there as usual.
  EXPECT_EQ(opened.archive.Tell(), 20) << "the position is kept";
  EXPECT_EQ(opened.archive.nextBlockPos, 20);
}

// A comment after a file block is not seen, names compare with case, and a damaged CMT sub-block
// does not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommentDetection,
    ::testing::Values(
        CommentCase{"CommentFirst", [] { return PlainArchive({SubBlock("CMT", "x"), FileA()}); }, true},
        CommentCase{"CommentAfterAnotherSubBlock",
                    [] { return PlainArchive({SubBlock("AV", "x"), SubBlock("CMT", "y"), FileA()}); }, true},
        CommentCase{"CommentAfterAFileIsNotSeen", [] { return PlainArchive({FileA(), SubBlock("CMT", "x")}); },
                    false},
        CommentCase{"NamesCompareWithCase", [] { return PlainArchive({SubBlock("cmt", "x")}); }, false},
        CommentCase{"DamagedCommentIsNotAComment",
                    [] {
                      HeaderOverrides o;
                      o.damageCrc = true;
                      return PlainArchive({SubBlock("CMT", "x", {}, o)});
                    },
                    false}),
    [](const auto &info) { return std::string(info.param.fault); });

TEST_F(ArchiveReader, SearchBlockSkipsOtherBlocksAndStopsAtTheEnd) {
  OpenedArchive opened(PlainArchive({SubBlock("CMT", "x"), EncodeGenericBlock(0x77, kLongBlock, Filler(10)),
                                     FileA(), EndBlock(), FileA()}));
  ASSERT_TRUE(opened.archive.IsArchive(false));
  // The sub-block and the generic block with its data are passed over until a file header is read.
  EXPECT_NE(opened.archive.SearchBlock(kFileHead), 0u);
  EXPECT_STREQ(opened.archive.fileHead.fileName, "a.txt");
  opened.archive.SeekToNext();
  // The search stops at the end-of-archive block and returns 0, even though another file block
  // follows it.
  EXPECT_EQ(opened.archive.SearchBlock(kFileHead), 0u) << "the end-of-archive block ends the search";
  EXPECT_EQ(opened.archive.curHeaderType, kEndArcHead);
  // Position 20 is the first block after the main header, so this search walks every block again.
  opened.archive.Seek(20, FILE_BEGIN);
  // The 7 returned is the size of the end block, a base header with no optional fields.
  EXPECT_EQ(opened.archive.SearchBlock(kEndArcHead), 7u);
}

TEST_F(ArchiveReader, OpenAndCheckReportsAndClosesWhenNotAnArchive) {
  TempFile file(Filler(1000));
  Archive archive;
  // Bytes with no archive in them: the file is closed again and the format message is logged.
  EXPECT_FALSE(archive.OpenAndCheck(file.Path().c_str(), nullptr));
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_STREQ(HeadlessLogText(), "! The archive is either in unknown format or damaged\n");

  ResetRunState();
  std::string missing = file.Path() + ".missing";
  // A file that cannot be opened gives its own message, with the path as passed.
  EXPECT_FALSE(archive.OpenAndCheck(missing.c_str(), nullptr));
  EXPECT_EQ(std::string(HeadlessLogText()), "! Cannot open " + missing + "\n");

  ResetRunState();
  TempFile good(PlainArchive({EndBlock()}));
  // The same object is used for all three calls; the archive that checks out stays open.
  EXPECT_TRUE(archive.OpenAndCheck(good.Path().c_str(), nullptr));
  EXPECT_TRUE(archive.IsOpen());
}

TEST_F(ArchiveReader, CheckArchiveOrExitEndsTheRunWithCode2) {
  TempFile file(Filler(100));
  // EXPECT_EXIT runs the block in a child process; the run must end with exit code 2 when the
  // bytes are not an archive.
  EXPECT_EXIT(
      {
        Archive archive;
        archive.Open(file.Path().c_str());
        archive.CheckArchiveOrExit(true);
      },
      ::testing::ExitedWithCode(2), "");
}

// A second archive in the same object after Close must get its own sfxSize and comment flag, not
// those of the first.
TEST_F(ArchiveReader, ArchiveIsReadAgainInTheSameObject) {
  TempFile first(Cat({Filler(5000), PlainArchive({FileA(), EndBlock()})}));
  TempFile second(PlainArchive({SubBlock("CMT", "x"), EndBlock()}));
  Archive archive;
  ASSERT_TRUE(archive.Open(first.Path().c_str()));
  ASSERT_TRUE(archive.IsArchive(false));
  EXPECT_EQ(archive.sfxSize, 5000u);
  // The file block and the end block of the first archive.
  EXPECT_EQ(WalkBlocks(archive).size(), 2u);
  archive.Close();
  ASSERT_TRUE(archive.Open(second.Path().c_str()));
  ASSERT_TRUE(archive.IsArchive(false));
  // Reset to 0 for the second archive, which starts at offset 0.
  EXPECT_EQ(archive.sfxSize, 0u);
  EXPECT_TRUE(archive.hasComment);
  // The walk includes the comment sub-block that IsArchive already scanned, since the scan
  // restores the position.
  EXPECT_EQ(WalkBlocks(archive), (std::vector<uint32>{kSubHead, kEndArcHead}));
}

}  // namespace
