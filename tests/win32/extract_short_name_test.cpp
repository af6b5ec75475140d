// FreeShortNameAlias on the Win32 backend: an entry whose name is only the short (8.3)
// alias of another file's long name. Wine derives an alias from a hash of the long
// name, so a file moved away and back gets the same alias again and the name stays
// taken; Windows gives it a new one. What must hold on both: the other file keeps its
// content and long name, and no temporary name is left behind.
#include "extract_fixture.h"
#include "platform/find.h"
#include "extract/output_file.h"
#include "platform/file_system.h"

namespace extract_test {
namespace {

using ShortNameTest = ExtractTest;

// The alias the system keeps for name, or empty.
std::string AliasOf(const char *name) {
  FindData found;
  if (!FindFile::FastFind(name, nullptr, &found)) return "";
  return found.shortName;
}

TEST_F(ShortNameTest, OnlyANameThatIsAnotherFilesAliasIsFreed) {
  fs::current_path(dest);
  WriteBytes("longfilename.txt", Text("long"));
  WriteBytes("short.txt", Text("short"));
  std::string alias = AliasOf("longfilename.txt");
  if (alias.empty()) GTEST_SKIP() << "this file system keeps no short names";
  ASSERT_NE(alias, "longfilename.txt");

  EXPECT_FALSE(FreeShortNameAlias("longfilename.txt", nullptr)) << "a genuine clash";
  EXPECT_FALSE(FreeShortNameAlias("short.txt", nullptr)) << "a name that is its own alias";
  EXPECT_FALSE(FreeShortNameAlias("missing.txt", nullptr));
  EXPECT_TRUE(FreeShortNameAlias(alias.c_str(), nullptr));

  EXPECT_EQ(ListTree(dest), (std::vector<std::string>{"longfilename.txt", "short.txt"}))
      << "the other file is back under its long name, and no rtmp name or placeholder is left";
  EXPECT_EQ(ReadBytes("longfilename.txt"), Text("long"));
}

TEST_F(ShortNameTest, EntryNamedLikeAnAliasNeverOverwritesTheOtherFileUnasked) {
  fs::current_path(dest);
  WriteBytes("longfilename.txt", Text("long"));
  std::string alias = AliasOf("longfilename.txt");
  if (alias.empty()) GTEST_SKIP() << "this file system keeps no short names";
  SetReplacePolicy(ReplaceAnswer::kNo);
  FixtureArchive archive;
  archive.AddFile(alias, Text("entry"));
  archive.End();

  int code = Extract(archive);
  EXPECT_EQ(ReadBytes(Out("longfilename.txt")), Text("long"));
  if (HeadlessPromptsAsked().replacePrompts == 0) {
    // The alias was freed (Windows): the entry is written without a question.
    EXPECT_EQ(code, kExitSuccess) << Log();
    EXPECT_EQ(ReadBytes(Out(alias)), Text("entry"));
  } else {
    // The alias came back (Wine): the clash is asked about, and No keeps the file.
    EXPECT_EQ(HeadlessPromptsAsked().replacePrompts, 1);
    EXPECT_EQ(AliasOf("longfilename.txt"), alias);
    EXPECT_EQ(code, kExitWarning) << "nothing extracted";
  }
  EXPECT_EQ(ListTree(dest).size(), HeadlessPromptsAsked().replacePrompts == 0 ? 2u : 1u)
      << "no rtmp name or placeholder is left";
}

}  // namespace
}  // namespace extract_test
