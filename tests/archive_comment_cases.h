// The archive comment (GetComment) and sub-block data (SearchSubBlock, ReadSubData)
// on archives built block by block, shared by the host tests
// (tests/host/archive_comment_test.cpp) and the Win32 tests under Wine
// (tests/win32/archive_comment_test.cpp), where the UTF-16 text goes through the
// system's conversion.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive_blocks.h"
#include "lz_reference_streams.h"

namespace extract_test {

struct CommentCase {
  const char *name;
  std::function<Bytes()> archive;
  bool result;
  std::string text;  // the comment as returned
  int exitCode;      // recorded by reading it
};

const CommentCase kCommentCases[] = {
    {"NoComment", [] { return ArchiveOf({}); }, false, "", kExitSuccess},
    {"StoredAnsi", [] { return ArchiveOf({CommentBlock(Text("Title=Test\r\nSilent=1\r\n"))}); }, true,
     "Title=Test\r\nSilent=1\r\n", kExitSuccess},
    {"StoredAnsiInAnInstaller",
     [] { return ArchiveOf({CommentBlock(Text("Path=App"))}, 0, Pattern(5000, 3)); }, true, "Path=App",
     kExitSuccess},
    {"StoredUtf16", [] { return ArchiveOf({CommentBlock({0x41, 0, 0x42, 0}, true)}); }, true, "AB", kExitSuccess},
    {"Utf16StopsAtAZeroUnit", [] { return ArchiveOf({CommentBlock(Utf16(u"A\0B"), true)}); }, true, "A",
     kExitSuccess},
    {"Utf16OddLastByteIsDropped", [] { return ArchiveOf({CommentBlock({0x41, 0, 0x42}, true)}); }, true, "A",
     kExitSuccess},
    {"Utf16OfOneByte", [] { return ArchiveOf({CommentBlock({0x41}, true)}); }, false, "", kExitSuccess},
    {"NulInAnsiTextIsKept", [] { return ArchiveOf({CommentBlock({'A', 0, 'B'})}); }, true,
     std::string("A\0B", 3), kExitSuccess},
    {"AfterOtherSubBlocks",
     [] { return ArchiveOf({Block(SubHeader("ACL", Text("acl")), Text("acl")), CommentBlock(Text("x=1"))}); },
     true, "x=1", kExitSuccess},
    // The comment scan of the reader stops at the first file header.
    {"AfterTheFirstFile",
     [] {
       FileHeaderFields file = FixtureArchive::StoredHeader("a.txt", Text("a"));
       return ArchiveOf({Block(file, Text("a")), CommentBlock(Text("late"))});
     },
     false, "", kExitSuccess},
    {"EmptySubBlock", [] { return ArchiveOf({CommentBlock({})}); }, false, "", kExitSuccess},
    {"NameComparedWithCase", [] { return ArchiveOf({Block(SubHeader("cmt", Text("x")), Text("x"))}); }, false,
     "", kExitSuccess},
    {"DataCrcMismatch",
     [] {
       FileHeaderFields f = SubHeader("CMT", Text("Title=T"));
       f.fileCrc ^= 1;
       return ArchiveOf({Block(f, Text("Title=T"))});
     },
     false, "", kExitCrc},
    // A damaged header loses its name ("CMT- ???"): the reader reports it, and nobody
    // takes it for a comment.
    {"HeaderCrcMismatch",
     [] {
       HeaderOverrides damaged;
       damaged.damageCrc = true;
       return ArchiveOf({Block(SubHeader("CMT", Text("x")), Text("x"), damaged)});
     },
     false, "", kExitWarning},
    {"CutByTheEndOfTheFile",
     [] {
       Bytes text = Text(std::string(200, 'c'));
       Bytes whole = ArchiveOf({CommentBlock(text)});
       return Bytes(whole.begin(), whole.end() - 150);
     },
     false, "", kExitCrc},
    // A size claimed by a damaged header is never allocated: the data is refused
    // before anything is read.
    {"HugeClaimedSize",
     [] {
       FileHeaderFields f = SubHeader("CMT", Text("tiny"));
       f.unpSize = 0xFFFFFFFE;
       return ArchiveOf({Block(f, Text("tiny"))});
     },
     false, "", kExitWarning},
    {"JustOverTheMemoryLimit",
     [] {
       Bytes text(kMaxSubDataInMemory + 1, 'a');
       return ArchiveOf({CommentBlock(text)});
     },
     false, "", kExitWarning},
    {"AtTheMemoryLimit", [] { return ArchiveOf({CommentBlock(Bytes(kMaxSubDataInMemory, 'a'))}); }, true,
     std::string(kMaxSubDataInMemory, 'a'), kExitSuccess},
    // Fewer bytes than the header's unpacked size, with a CRC that fits them: the text
    // is the bytes there are, never bytes that were not written.
    {"DataShorterThanItsSize",
     [] {
       FileHeaderFields f = SubHeader("CMT", Text("short"));
       f.unpSize = 4000;
       return ArchiveOf({Block(f, Text("short"))});
     },
     true, "short", kExitSuccess},
    {"UnknownMethod",
     [] {
       FileHeaderFields f = SubHeader("CMT", Text("x"));
       f.method = 0x36;
       return ArchiveOf({Block(f, Text("x"))});
     },
     false, "", kExitSuccess},
    {"VersionTooNew",
     [] {
       FileHeaderFields f = SubHeader("CMT", Text("x"));
       f.unpVer = 37;
       return ArchiveOf({Block(f, Text("x"))});
     },
     false, "", kExitSuccess},
    // Only encrypted headers fill the password: no comment and no prompt.
    {"EncryptedWithoutPassword",
     [] {
       FileHeaderFields f = SubHeader("CMT", Pattern(32));
       f.flags |= kFileEncrypted;
       return ArchiveOf({Block(f, Pattern(32))});
     },
     false, "", kExitSuccess},
    {"Compressed",
     [] {
       ReferenceStream text = LoadStream("lz_text");
       FileHeaderFields f = SubHeader("CMT", text.out);
       f.packSize = text.packed.size();
       f.method = 0x33;
       f.unpVer = 36;
       return ArchiveOf({Block(f, text.packed)});
     },
     true, "lz_text", kExitSuccess},
    {"CompressedAndDamaged",
     [] {
       ReferenceStream text = LoadStream("lz_text");
       FileHeaderFields f = SubHeader("CMT", text.out);
       f.packSize = text.packed.size();
       f.method = 0x33;
       text.packed[text.packed.size() / 2] ^= 0x10;
       return ArchiveOf({Block(f, text.packed)});
     },
     false, "", kExitCrc},
    // The old form inside the main header: its text is never read.
    {"OldStyleComment",
     [] {
       MainHeaderFields main;
       main.flags = kMainOldComment;
       return Join({MarkerBlock(), EncodeMainHeader(main), EncodeGenericBlock(kOldCommentHead, 0, {}, Bytes(6, 'o')),
                    EncodeEndArcHeader({})});
     },
     false, "", kExitSuccess},
};

class CommentTest : public ExtractTest, public ::testing::WithParamInterface<CommentCase> {};

TEST_P(CommentTest, GivesTheTextAndKeepsThePosition) {
  const CommentCase &c = GetParam();
  WriteBytes(archivePath, c.archive());
  Archive archive;
  std::string name = archivePath.string();
  ASSERT_TRUE(archive.Open(name.c_str()));
  ASSERT_TRUE(archive.IsArchive(false));
  int64 position = archive.Tell();
  Array<byte> text;
  ASSERT_TRUE(text.Add(3));  // whatever the caller's array held does not count
  EXPECT_EQ(archive.GetComment(&text), c.result);
  std::string expected = c.text;
  if (expected == "lz_text") {
    Bytes out = LoadStream("lz_text").out;
    expected.assign(out.begin(), out.end());
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(text.buffer), text.size), expected);
  EXPECT_EQ(errorHandler.exitCode, c.exitCode) << Log();
  EXPECT_EQ(HeadlessPromptsAsked().passwordPrompts, 0);
  // The walk goes on from the first block after the main header.
  EXPECT_EQ(archive.Tell(), position);
  EXPECT_NE(archive.ReadHeader(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Archives, CommentTest, ::testing::ValuesIn(kCommentCases),
                         [](const ::testing::TestParamInfo<CommentCase> &info) { return info.param.name; });

// ---- ReadSubData on its own ----

class SubDataTest : public ExtractTest {
 protected:
  // Opens the archive saved at archivePath and finds the sub-block called name.
  void OpenAt(const Bytes &bytes, const char *name) {
    WriteBytes(archivePath, bytes);
    std::string path = archivePath.string();
    ASSERT_TRUE(archive.Open(path.c_str()));
    ASSERT_TRUE(archive.IsArchive(true));
    ASSERT_NE(archive.SearchSubBlock(name), 0u);
  }
  Archive archive;
};

TEST_F(SubDataTest, CompressedDataGoesIntoAFile) {
  ReferenceStream stream = LoadStream("lz_full_matches");
  FileHeaderFields f = SubHeader("STM", stream.out);
  f.packSize = stream.packed.size();
  f.method = 0x35;
  OpenAt(ArchiveOf({Block(SubHeader("ACL", Text("acl")), Text("acl")), Block(f, stream.packed)}), "STM");
  File out;
  std::string outName = Out("stream.bin").string();
  ASSERT_TRUE(out.Create(outName.c_str()));
  Array<byte> untouched;
  EXPECT_TRUE(archive.ReadSubData(&untouched, &out));
  EXPECT_EQ(untouched.size, 0u) << "the data went into the file";
  out.Close();
  EXPECT_TRUE(ReadBytes(Out("stream.bin")) == stream.out);
  EXPECT_EQ(errorHandler.exitCode, kExitSuccess);
}

TEST_F(SubDataTest, StoredDataGoesIntoMemory) {
  OpenAt(ArchiveOf({Block(SubHeader("ACL", Text("security")), Text("security"))}), "ACL");
  Array<byte> data;
  EXPECT_TRUE(archive.ReadSubData(&data, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(data.buffer), data.size), "security");
  archive.SeekToNext();
  EXPECT_NE(archive.ReadHeader(), 0u);
  EXPECT_EQ(archive.curHeaderType, kEndArcHead);
}

TEST_F(SubDataTest, DamagedHeaderIsACrcErrorWithoutReadingTheData) {
  HeaderOverrides damaged;
  damaged.damageCrc = true;
  OpenAt(ArchiveOf({Block(SubHeader("X", Text("data")), Text("data"), damaged)}), "X- ???");
  ResetRunState();
  Array<byte> data;
  EXPECT_FALSE(archive.ReadSubData(&data, nullptr));
  EXPECT_EQ(data.size, 0u);
  EXPECT_EQ(errorHandler.exitCode, kExitCrc);
}

TEST_F(SubDataTest, SearchStopsAtTheEndOfTheArchive) {
  FileHeaderFields file = FixtureArchive::StoredHeader("a.txt", Text("a"));
  WriteBytes(archivePath, Join({ArchiveOf({Block(file, Text("a"))}), CommentBlock(Text("behind the end"))}));
  std::string path = archivePath.string();
  ASSERT_TRUE(archive.Open(path.c_str()));
  ASSERT_TRUE(archive.IsArchive(false));
  EXPECT_EQ(archive.SearchSubBlock("CMT"), 0u);
  EXPECT_EQ(archive.curHeaderType, kEndArcHead);
}

}  // namespace extract_test
