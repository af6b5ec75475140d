// The cases of the extraction driver, its output files and its packed-data stream,
// run through the real driver on archives made by the packer's writer. The same cases
// run on the host backend (tests/host/extract_driver_test.cpp) and on the Win32 backend
// under Wine (tests/win32/extract_driver_test.cpp), with the headless prompts.
//
// Fatal paths end the process: they are death tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "extract/packed_data_stream.h"
#include "extract_fixture.h"
#include "platform/find.h"
#include "platform/strings.h"
#include "ui/prompts.h"

#ifdef _WIN32
// Both branches take milliseconds. Sleep counts in them directly, while usleep counts
// microseconds, so 150 becomes 150000 there.
#define ZOX_SLEEP_MS(ms) Sleep(ms)
#else
#include <sys/stat.h>
#define ZOX_SLEEP_MS(ms) usleep((ms) * 1000)
#endif

namespace extract_test {

using ::testing::ExitedWithCode;

// Error lines of the headless log start with "! ".
inline bool Logged(const std::string &log, const std::string &line) {
  // The text must be followed by a newline, so the match has to end where a log line ends:
  // "Extracting a" does not match inside "Extracting a.txt\n".
  return log.find(line + "\n") != std::string::npos;
}

// Counts overlapping matches as well, since each search restarts one past the last hit: "aa" is
// found twice in "aaa". An empty part matches at every position and gives text.size() + 1.
inline int CountOf(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// The modification time as the product reads it back, in the DOS form.
inline uint32 DosTimeOf(const fs::path &path) {
  // The path is looked up relative to the current folder, which is dest once the driver has run.
  FindData found;
  std::string name = path.string();
  // Zero stands for a file that was not found. kEntryTime is not zero, so a missing file fails the
  // comparison with it.
  if (!FindFile::FastFind(name.c_str(), nullptr, &found)) return 0;
  return found.dosTime;
}

using DriverTest = ExtractTest;

// ---- the tree: folders, empty files, files over 64 KiB, times and attributes ----

TEST_F(DriverTest, ExtractsFoldersEmptyAndLargeFilesWithTimesAndAttributes) {
  // Both sizes are above 65536 bytes, and the two seeds make the contents differ, so a mix-up
  // between the files shows in the byte comparisons.
  Bytes big = Pattern(100000);
  Bytes bigger = Pattern(200000, 2);
  FixtureArchive archive;
  archive.AddDir("top");
  archive.AddDir("top\\empty");
  archive.AddFile("top\\zero.txt", {});
  archive.AddFile("top\\big.bin", big);
  archive.AddFile("top\\sub\\bigger.bin", bigger);  // its folder has no entry of its own
  // The read-only bit is carried by the entry's attributes; the check below expects it on disk,
  // and expects big.bin without it.
  archive.AddFile("ro.txt", Text("read only"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  archive.End();

  // The log is printed only when the expectation fails.
  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  // ListTree sorts its names. "top/sub/" must appear although the archive has no entry for it, so
  // the driver makes the folder on the way to bigger.bin.
  EXPECT_EQ(ListTree(dest), (std::vector<std::string>{"ro.txt", "top/", "top/big.bin", "top/empty/", "top/sub/",
                                                      "top/sub/bigger.bin", "top/zero.txt"}));
  EXPECT_EQ(ReadBytes(Out("top/big.bin")), big);
  EXPECT_EQ(ReadBytes(Out("top/sub/bigger.bin")), bigger);
  EXPECT_EQ(fs::file_size(Out("top/zero.txt")), 0u);
  EXPECT_TRUE(IsReadOnly(Out("ro.txt")));
  EXPECT_FALSE(IsReadOnly(Out("top/big.bin")));
  // A folder's time survives the files written into it after it was made.
  for (const char *name : {"top\\big.bin", "top\\zero.txt", "ro.txt", "top\\empty", "top"})
    EXPECT_EQ(DosTimeOf(name), kEntryTime) << name;
  // The log shows the entry's name with the archive's backslashes, not the on-disk form.
  EXPECT_TRUE(Logged(Log(), "Extracting top\\sub\\bigger.bin")) << Log();
  // Any error line counts, so a folder whose time could not be set would also fail here.
  EXPECT_EQ(installerState.errorLineCount, 0);
}

TEST_F(DriverTest, UnicodeNamesAreCreatedUnderTheirUnicodeForm) {
  FixtureArchive archive;
  EntryInfo info = FixtureArchive::Info("dir\\unicode.txt");
  // The wide name differs from the narrow one, and the check below looks only under the wide form.
  info.nameW = u"dir\\\u00fcn\u00efc\u00f6de-\u0416.txt";
  archive.AddFile(info, Text("wide"));
  archive.End();
  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  // The backslash of the entry name becomes a real folder "dir" on disk.
  EXPECT_EQ(ReadBytes(dest / fs::path(u"dir/\u00fcn\u00efc\u00f6de-\u0416.txt")), Text("wide"));
}

TEST_F(DriverTest, ExistingFolderIsAcceptedAndGetsItsTime) {
  // The folder exists before the run, so making it again must not count as an error.
  fs::create_directories(Out("dir"));
  FixtureArchive archive;
  archive.AddDir("dir");
  archive.End();
  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  EXPECT_EQ(installerState.errorLineCount, 0);
  // The existing folder still gets the entry's time.
  EXPECT_EQ(DosTimeOf("dir"), kEntryTime);
}

TEST_F(DriverTest, InstallerWithAModuleInFrontIsExtracted) {
  // Thirty thousand bytes are written ahead of the archive's marker, so the driver has to find the
  // archive after them.
  FixtureArchive archive(0, Pattern(30000, 7));
  archive.AddFile("setup.txt", Text("from an installer"));
  archive.End();
  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  EXPECT_EQ(ReadBytes(Out("setup.txt")), Text("from an installer"));
}

// ---- existing read-only files and the answers of the replace prompt ----

struct ReplaceCase {
  // Used as the suffix of the test's name.
  const char *name;
  std::vector<std::pair<ReplaceAnswer, const char *>> queue;  // the answers, in order
  std::map<std::string, std::string> expected;                // file -> content afterwards
  // How often the replace prompt was shown during the run, counted by the headless prompts.
  int replacePrompts;
};

// dir/old.txt and dir/two.txt exist (read-only); the archive brings new versions of
// both and a new dir/fresh.txt. The standing answer after the queue is No.
const ReplaceCase kReplaceCases[] = {
    {"Yes", {{ReplaceAnswer::kYes, nullptr}}, {{"dir/old.txt", "new old"}, {"dir/two.txt", "two"}}, 2},
    {"No", {{ReplaceAnswer::kNo, nullptr}}, {{"dir/old.txt", "old"}, {"dir/two.txt", "two"}}, 2},
    {"YesToAll", {{ReplaceAnswer::kYesToAll, nullptr}}, {{"dir/old.txt", "new old"}, {"dir/two.txt", "new two"}}, 1},
    {"NoToAll", {{ReplaceAnswer::kNoToAll, nullptr}}, {{"dir/old.txt", "old"}, {"dir/two.txt", "two"}}, 1},
    // A name without a folder part keeps the output's folder.
    {"RenameName",
     {{ReplaceAnswer::kRename, "renamed.txt"}},
     {{"dir/old.txt", "old"}, {"dir/renamed.txt", "new old"}, {"dir/two.txt", "two"}},
     2},
    // A name with a folder part replaces the whole name, below the destination.
    {"RenameWithFolder",
     {{ReplaceAnswer::kRename, "other\\renamed.txt"}},
     {{"dir/old.txt", "old"}, {"other/renamed.txt", "new old"}, {"dir/two.txt", "two"}},
     2},
    // A rename to a name that exists as well leads to the prompt again for that name.
    {"RenameToExistingName",
     {{ReplaceAnswer::kRename, "two.txt"}, {ReplaceAnswer::kYes, nullptr}},
     {{"dir/old.txt", "old"}, {"dir/two.txt", "new old"}},
     3},
    // A cancelled rename asks the replace question again.
    {"RenameCancelled",
     {{ReplaceAnswer::kRename, nullptr}, {ReplaceAnswer::kYes, nullptr}},
     {{"dir/old.txt", "new old"}, {"dir/two.txt", "two"}},
     3},
};

// Runs the same body once for each entry of kReplaceCases.
class ReplaceTest : public ExtractTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTest, ExistingReadOnlyFilesFollowTheAnswer) {
  const ReplaceCase &c = GetParam();
  WriteBytes(Out("dir/old.txt"), Text("old"));
  WriteBytes(Out("dir/two.txt"), Text("two"));
  MakeReadOnly(Out("dir/old.txt"));
  MakeReadOnly(Out("dir/two.txt"));
  // ASSERT stops the case at once if an answer cannot be queued, because every later count would
  // be off.
  for (const auto &answer : c.queue) ASSERT_TRUE(QueueReplaceAnswer(answer.first, answer.second));
  // Answers every prompt left once the queue is empty. In "Yes", old.txt takes the queued Yes and
  // two.txt is asked again and gets No, so there are two prompts and only old.txt is replaced.
  SetReplacePolicy(ReplaceAnswer::kNo);
  FixtureArchive archive;
  archive.AddFile("dir\\old.txt", Text("new old"));
  archive.AddFile("dir\\two.txt", Text("new two"));
  archive.AddFile("dir\\fresh.txt", Text("fresh"));
  archive.End();

  // Every case ends as a success because fresh.txt is always written.
  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  EXPECT_EQ(installerState.errorLineCount, 0) << Log();
  // YesToAll and NoToAll answer for the rest of the run, which is why their cases expect a single
  // prompt.
  EXPECT_EQ(HeadlessPromptsAsked().replacePrompts, c.replacePrompts);
  std::map<std::string, std::string> expected = c.expected;
  // fresh.txt did not exist before, so it is written in every case without a prompt.
  expected["dir/fresh.txt"] = "fresh";
  std::vector<std::string> files;
  for (const std::string &name : ListTree(dest))
    if (name.back() != '/') files.push_back(name);
  std::vector<std::string> expectedFiles;
  // std::map iterates its keys in the same string order that ListTree sorts by. For
  // RenameWithFolder this gives dir/fresh.txt, dir/old.txt, dir/two.txt, other/renamed.txt.
  for (const auto &entry : expected) expectedFiles.push_back(entry.first);
  EXPECT_EQ(files, expectedFiles);
  for (const auto &entry : expected) {
    EXPECT_EQ(ReadBytes(Out(entry.first)), Text(entry.second)) << entry.first;
    // Replaced files take the archive's attributes; kept ones stay read-only.
    bool kept = entry.second == "old" || entry.second == "two";
    EXPECT_EQ(IsReadOnly(Out(entry.first)), kept) << entry.first;
  }
}

// gtest accepts only letters, digits and underscores in these names, and every case's name keeps
// to that.
INSTANTIATE_TEST_SUITE_P(Answers, ReplaceTest, ::testing::ValuesIn(kReplaceCases),
                         [](const ::testing::TestParamInfo<ReplaceCase> &info) { return info.param.name; });

TEST_F(DriverTest, KeepingAllExistingFilesLogsNoErrors) {
  WriteBytes(Out("a.txt"), Text("mine"));
  // Set straight in the run state instead of through a prompt answer, so the count below must stay
  // at zero.
  installerState.skipAll = true;
  FixtureArchive archive;
  archive.AddFile("a.txt", Text("theirs"));
  archive.AddFile("b.txt", Text("new"));
  archive.End();
  // b.txt is still written, so the run counts as a success although a.txt was kept.
  EXPECT_EQ(Extract(archive), kExitSuccess);
  EXPECT_EQ(HeadlessPromptsAsked().replacePrompts, 0);
  EXPECT_EQ(installerState.errorLineCount, 0);
  EXPECT_EQ(ReadBytes(Out("a.txt")), Text("mine"));
}

// A prompt that cannot be shown leaves the answer as it was: the existing file is kept
// and the prompt is not asked again without end.
TEST_F(DriverTest, ReplacePromptThatCannotBeShownKeepsTheFile) {
  WriteBytes(Out("a.txt"), Text("mine"));
  // kUnavailable makes each replace prompt report that it could not be shown.
  SetReplacePolicy(ReplaceAnswer::kUnavailable);
  FixtureArchive archive;
  archive.AddFile("a.txt", Text("theirs"));
  archive.End();
  // The only entry was kept back, so nothing was written and the code is the warning.
  EXPECT_EQ(Extract(archive), kExitWarning) << "nothing was extracted";
  EXPECT_EQ(ReadBytes(Out("a.txt")), Text("mine"));
  EXPECT_EQ(installerState.errorLineCount, 0);
}

// Runs inside the death test's child: the policy and the driver live only in that process.
void ExtractAndCancelAtThePrompt(ExtractTest *test, const FixtureArchive &archive) {
  // kCancel ends the process at the first replace prompt, which EXPECT_EXIT below requires.
  SetReplacePolicy(ReplaceAnswer::kCancel);
  test->SaveAndStart(archive);
}

TEST_F(DriverTest, CancelAtTheReplacePromptEndsWith255) {
  WriteBytes(Out("dir/old.txt"), Text("old"));
  FixtureArchive archive;
  archive.AddFile("first.txt", Text("complete"));
  archive.AddFile("dir\\old.txt", Text("new old"));
  archive.AddFile("last.txt", Text("never"));
  archive.End();
  // The empty pattern accepts any output on standard error; only the exit code is checked.
  EXPECT_EXIT(ExtractAndCancelAtThePrompt(this, archive), ExitedWithCode(kExitUserBreak), "");
  // These checks read the files the child process left in the test's folder. The parent never ran
  // the driver.
  EXPECT_EQ(ReadBytes(Out("first.txt")), Text("complete")) << "outputs completed so far stay";
  EXPECT_EQ(ReadBytes(Out("dir/old.txt")), Text("old"));
  // The cancel stops the run before last.txt is begun.
  EXPECT_FALSE(fs::exists(Out("last.txt")));
}

// The user presses Cancel while big.bin is being written: the next checkpoint ends
// the run, and the half-written big.bin is deleted.
void CancelOnceBigFileIsBeingWritten() {
  // Does nothing until big.bin exists in the current folder, which is dest while the driver runs,
  // so done.txt is finished first.
  if (!fs::exists("big.bin")) return;
  // The hook runs again on each pump, so the request is set again, and the sleep repeated, on
  // every later call too.
  installerState.cancelState = 1;
  ZOX_SLEEP_MS(150);  // past the quiet start of the checkpoints
}

void ExtractAndCancelWhileWriting(ExtractTest *test, const FixtureArchive &archive) {
  // Installed before the run starts, so it is in place for every pump inside the child process.
  headlessUi.pumpHook = CancelOnceBigFileIsBeingWritten;
  test->SaveAndStart(archive);
}

TEST_F(DriverTest, CancelWhileWritingEndsWith255AndDeletesTheFileBeingWritten) {
  FixtureArchive archive;
  archive.AddFile("done.txt", Text("complete"));
  // 1 << 20 is 1048576 bytes, so the hook is called while big.bin is still being written.
  archive.AddFile("big.bin", Pattern(1 << 20));
  archive.End();
  // The driver ends the process, so only the exit code can be checked inside the statement.
  EXPECT_EXIT(ExtractAndCancelWhileWriting(this, archive), ExitedWithCode(kExitUserBreak), "");
  EXPECT_EQ(ReadBytes(Out("done.txt")), Text("complete"));
  EXPECT_FALSE(fs::exists(Out("big.bin")));
}

// ---- damaged data ----

TEST_F(DriverTest, CrcMismatchIsLoggedWithCode3AndTheOutputDeleted) {
  Bytes data = Pattern(70000);
  FileHeaderFields bad = FixtureArchive::StoredHeader("bad.bin", data);
  // Flipping the lowest bit makes the stored CRC differ from that of the 70000 data bytes, which
  // are left sound.
  bad.fileCrc ^= 1;
  FixtureArchive archive;
  // The header is written as given, so the writer does not recompute the CRC.
  archive.AddRaw(bad, data);
  archive.AddFile("good.txt", Text("good"));
  archive.End();
  // good.txt is still extracted after the failed entry, so a CRC failure does not end the run.
  EXPECT_EQ(Extract(archive), kExitCrc);
  EXPECT_TRUE(Logged(Log(), "! CRC failed in bad.bin")) << Log();
  EXPECT_FALSE(fs::exists(Out("bad.bin")));
  EXPECT_EQ(ReadBytes(Out("good.txt")), Text("good"));
}

TEST_F(DriverTest, ArchiveCutInsideTheDataFailsTheCrcAndDeletesTheOutput) {
  FixtureArchive archive;
  archive.AddFile("first.txt", Text("first"));
  archive.AddFile("cut.bin", Pattern(100000));
  // End() is never called, so the bytes stop after cut.bin's data.
  Bytes whole = archive.Data();
  // Dropping the last 50000 bytes cuts into cut.bin, the last entry written, and leaves first.txt
  // whole.
  WriteBytes(archivePath, Bytes(whole.begin(), whole.end() - 50000));
  // The archive was written straight to archivePath, so the saved file is run without saving it
  // again.
  EXPECT_EQ(ExtractSaved(), kExitCrc);
  EXPECT_TRUE(Logged(Log(), "! CRC failed in cut.bin")) << Log();
  EXPECT_FALSE(fs::exists(Out("cut.bin")));
  EXPECT_EQ(ReadBytes(Out("first.txt")), Text("first"));
}

// A header that claims more data than it has: the output is given its final size up
// front, and must not keep a zero tail when the data ends early.
TEST_F(DriverTest, DataShorterThanItsHeaderSaysLeavesNoZeroTail) {
  Bytes data = Text("ten bytes!");
  FileHeaderFields head = FixtureArchive::StoredHeader("short.txt", data);
  // The header now claims 1000 bytes while its packed size and CRC still describe the 10 bytes
  // that follow.
  head.unpSize = 1000;
  FixtureArchive archive;
  archive.AddRaw(head, data);
  archive.End();
  // The CRC of the 10 bytes matches the header, so the run is a success.
  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  // The file must hold exactly the 10 bytes, not 1000 bytes padded with zeros.
  EXPECT_EQ(ReadBytes(Out("short.txt")), data);
}

// ---- names ----

TEST_F(DriverTest, HostileNamesLandInsideTheDestination) {
  // Two folders between the destination and the test's root, so that an escape of one
  // or two levels is seen in the root.
  dest = root / "a" / "b" / "dest";
  // SetUp already made root/dest; that folder stays behind empty and is ignored below.
  fs::create_directories(dest);
  // The names are relative with parent steps, a drive, a UNC share, rooted, POSIX-absolute,
  // three-dot, drive-relative and a long-path form. Each must end up below dest.
  const char *names[] = {
      "..\\..\\evil1.txt",       "C:\\Windows\\evil2.txt", "\\\\server\\share\\evil3.txt",
      "\\evil4.txt",             "a\\..\\..\\..\\evil5.txt", "/tmp/evil6.txt",
      "x\\..\\..\\..\\evil7.txt", "...\\evil8.txt",          "c:evil9.txt",
      "\\\\?\\C:\\evil10.txt",
  };
  FixtureArchive archive;
  // Each file holds its own entry name, so the content tells which entry made it.
  for (const char *name : names) archive.AddFile(name, Text(name));
  EntryInfo wide = FixtureArchive::Info("plain.txt");
  // Only the wide name carries the parent steps. The file is expected as wide-evil.txt, so the
  // wide name is the one the driver uses.
  wide.nameW = u"..\\..\\wide-evil.txt";
  archive.AddFile(wide, Text("wide"));
  archive.End();

  // The exit code is not checked here; only where the files land matters.
  Extract(archive);
  std::vector<std::string> outside;
  for (const std::string &name : ListTree(root))
    if (name != "test.zox" && name != "dest/" && name.rfind("a/", 0) != 0) outside.push_back(name);
  for (const std::string &name : ListTree(root / "a"))
    if (name != "b/" && name.rfind("b/dest/", 0) != 0 && name != "b/dest/") outside.push_back("a/" + name);
  // gtest streams the message only on failure, so front() is only reached when outside is not
  // empty.
  EXPECT_TRUE(outside.empty()) << outside.front();
  int found = 0;
  for (const std::string &name : ListTree(dest))
    if (name.back() != '/') found++;
  // Ten names plus the wide entry make eleven files, so no two entries may collapse onto the same
  // output.
  EXPECT_EQ(found, static_cast<int>(std::size(names)) + 1) << Log();
  // The parent steps are dropped and the file lands at the top of dest.
  EXPECT_EQ(ReadBytes(Out("evil1.txt")), Text("..\\..\\evil1.txt"));
  // The drive is dropped but the folder part is kept.
  EXPECT_EQ(ReadBytes(Out("Windows/evil2.txt")), Text("C:\\Windows\\evil2.txt"));
  EXPECT_EQ(ReadBytes(Out("wide-evil.txt")), Text("wide"));
}

TEST_F(DriverTest, FolderNamedTwoDotsCannotBeCreated) {
  FixtureArchive archive;
  // ".." cannot be made into a folder inside dest, so the run must fail with the create code.
  archive.AddDir("..");
  archive.End();
  EXPECT_EQ(Extract(archive), kExitCreate);
  // Only the prefix is matched; the logged name follows it.
  EXPECT_TRUE(Logged(Log(), "! Cannot create folder ")) << Log();
}

TEST_F(DriverTest, FolderEntryOverAFileReplacesTheFileOnYes) {
  // A plain file stands where the folder entry wants to go.
  WriteBytes(Out("taken"), Text("a file"));
  // The one queued Yes is used for the folder's prompt; inner.txt then goes into the new folder
  // without another prompt.
  QueueReplaceAnswer(ReplaceAnswer::kYes);
  FixtureArchive archive;
  archive.AddDir("taken");
  archive.AddFile("taken\\inner.txt", Text("inner"));
  archive.End();
  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  EXPECT_TRUE(fs::is_directory(Out("taken")));
  EXPECT_EQ(ReadBytes(Out("taken/inner.txt")), Text("inner"));
  EXPECT_EQ(HeadlessPromptsAsked().replacePrompts, 1);
}

TEST_F(DriverTest, FolderEntryOverAFileKeptOnNoCannotBeCreated) {
  WriteBytes(Out("taken"), Text("a file"));
  // Every prompt is answered No, so the file stays in place.
  SetReplacePolicy(ReplaceAnswer::kNo);
  FixtureArchive archive;
  archive.AddDir("taken");
  archive.AddFile("taken\\inner.txt", Text("inner"));
  archive.End();
  // Both the folder and the file inside it fail, and the file is logged under its archive name
  // with a backslash.
  EXPECT_EQ(Extract(archive), kExitCreate);
  EXPECT_TRUE(Logged(Log(), "! Cannot create folder taken")) << Log();
  EXPECT_TRUE(Logged(Log(), "! Cannot create taken\\inner.txt")) << Log();
  EXPECT_EQ(ReadBytes(Out("taken")), Text("a file"));
}

// ---- entries that are not extracted ----

TEST_F(DriverTest, VersionSuffixAndInternalEntriesAreSkipped) {
  for (bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid" : "not solid");
    // Each iteration starts from a clean run state and an empty dest, so counts and files from the
    // first pass do not carry over.
    ResetRunState();
    RemoveTree(dest);
    fs::create_directories(dest);
    FixtureArchive archive(solid ? kMainSolid : 0);
    // In the solid archive, every entry after the first is marked as continuing the solid stream.
    uint16 solidFlag = solid ? kFileSolid : 0;
    archive.AddFile("first.txt", Text("first"));
    // The ";2" suffix together with the version flag makes the entry one to skip.
    archive.AddFile("doc.txt;2", Text("older"), FILE_ATTRIBUTE_ARCHIVE, kFileVersion | solidFlag);
    // Internal names are skipped in either case of letters and also inside a folder.
    archive.AddFile("__zox_setup.ini", Text("internal"), FILE_ATTRIBUTE_ARCHIVE, solidFlag);
    // No "sub/" folder may appear, so a skipped entry does not create its folder either.
    archive.AddFile("sub\\__ZOX_Other", Text("internal"), FILE_ATTRIBUTE_ARCHIVE, solidFlag);
    archive.AddFile("last.txt", Text("last"), FILE_ATTRIBUTE_ARCHIVE, solidFlag);
    archive.End();
    EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
    // Only the two ordinary entries are left, in ListTree's sorted order.
    EXPECT_EQ(ListTree(dest), (std::vector<std::string>{"first.txt", "last.txt"}));
    EXPECT_EQ(ReadBytes(Out("last.txt")), Text("last"));
    // A solid archive decodes every entry, and says which ones it skips.
    EXPECT_EQ(CountOf(Log(), "Skipping "), solid ? 3 : 0) << Log();
    EXPECT_EQ(installerState.errorLineCount, 0);
  }
}

TEST_F(DriverTest, UnknownMethodIsAWarningAndStoredDataOfAnyVersionIsExtracted) {
  Bytes data = Pattern(5000);
  FileHeaderFields packed = FixtureArchive::StoredHeader("packed.bin", data);
  // Only the method field marks packed.bin as unknown to the driver; its data are otherwise stored
  // as written.
  packed.unpVer = 20;
  packed.method = 0x33;
  FileHeaderFields old = FixtureArchive::StoredHeader("old.txt", Text("stored long ago"));
  // The stored entry carries a lower version number and must still be extracted.
  old.unpVer = 15;
  FixtureArchive archive;
  archive.AddRaw(packed, data);
  archive.AddRaw(old, Text("stored long ago"));
  archive.End();
  // old.txt is extracted, yet the unknown method lowers the result to a warning.
  EXPECT_EQ(Extract(archive), kExitWarning);
  EXPECT_TRUE(Logged(Log(), "! Unknown method in packed.bin")) << Log();
  EXPECT_FALSE(fs::exists(Out("packed.bin")));
  EXPECT_EQ(ReadBytes(Out("old.txt")), Text("stored long ago"));
}

TEST_F(DriverTest, NothingExtractedIsAWarningWithoutAMessage) {
  FixtureArchive empty;
  empty.End();
  // An archive without entries gives a warning with no error line.
  EXPECT_EQ(Extract(empty), kExitWarning);
  EXPECT_EQ(installerState.errorLineCount, 0);

  // The state is reset between the two archives so the second result stands alone.
  ResetRunState();
  FixtureArchive onlySkipped;
  // The only entry is an internal one, so nothing is written, which again gives the warning.
  onlySkipped.AddFile("__zox_only", Text("x"));
  onlySkipped.End();
  EXPECT_EQ(Extract(onlySkipped), kExitWarning);
  EXPECT_FALSE(fs::exists(Out("__zox_only")));
}

TEST_F(DriverTest, VolumeLabelIsPassedOver) {
  FileHeaderFields label = FixtureArchive::StoredHeader("LABEL", {});
  // 0x08 is the DOS volume-label attribute bit.
  label.fileAttr = 0x08;
  FixtureArchive archive;
  archive.AddRaw(label, {});
  archive.AddFile("file.txt", Text("file"));
  archive.End();
  EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
  // The label entry leaves no file behind; only file.txt appears.
  EXPECT_EQ(ListTree(dest), (std::vector<std::string>{"file.txt"}));
}

TEST_F(DriverTest, NothingAfterAnAuthenticityBlockIsExtracted) {
  for (bool subBlock : {false, true}) {
    SCOPED_TRACE(subBlock ? "AV sub-block" : "block 0x79");
    ResetRunState();
    RemoveTree(dest);
    fs::create_directories(dest);
    FixtureArchive archive;
    archive.AddFile("before.txt", Text("before"));
    // The two ways of writing the authenticity block are checked in turn.
    if (subBlock)
      archive.AddSubBlock("AV", Text("signature"));
    else
      archive.AddBlock(kNewAuthHead);
    archive.AddFile("after.txt", Text("after"));
    archive.End();
    // Stopping at the block is not an error: the run is a success and no error line is written.
    EXPECT_EQ(Extract(archive), kExitSuccess) << Log();
    // after.txt follows the block, so it is never reached.
    EXPECT_EQ(ListTree(dest), (std::vector<std::string>{"before.txt"}));
    EXPECT_EQ(installerState.errorLineCount, 0);
  }
}

// ---- passwords ----

// An encrypted entry whose stored bytes do not decrypt to its content under the
// password given: the header's CRC is that of other bytes.
FileHeaderFields WronglyEncrypted(const std::string &name, const Bytes &stored) {
  // The header's CRC and sizes come from other bytes of the same length, so the sizes fit the
  // stored data but the CRC never matches.
  FileHeaderFields head = FixtureArchive::StoredHeader(name, Pattern(stored.size(), 99));
  // Marks the entry as encrypted, so the driver asks for a password before it reads the data.
  head.flags |= kFileEncrypted;
  return head;
}

TEST_F(DriverTest, PasswordIsAskedOnceAndAWrongOneFailsEveryEncryptedEntry) {
  // Every password prompt is answered with "wrong".
  SetPasswordPolicy(PasswordAnswer::kGiven, "wrong");
  FixtureArchive archive;
  Bytes stored1 = Pattern(112, 1), stored2 = Pattern(208, 2);
  archive.AddRaw(WronglyEncrypted("enc1.bin", stored1), stored1);
  archive.AddRaw(WronglyEncrypted("enc2.bin", stored2), stored2);
  archive.AddFile("plain.txt", Text("plain"));
  archive.End();
  // plain.txt is still written, so the failed entries do not end the run.
  EXPECT_EQ(Extract(archive), kExitCrc);
  // The password given for enc1.bin is kept for enc2.bin, so the prompt is shown once.
  EXPECT_EQ(HeadlessPromptsAsked().passwordPrompts, 1);
  EXPECT_TRUE(Logged(Log(), "! CRC failed in the encrypted file enc1.bin (wrong password ?)")) << Log();
  EXPECT_TRUE(Logged(Log(), "! CRC failed in the encrypted file enc2.bin (wrong password ?)")) << Log();
  EXPECT_EQ(ListTree(dest), (std::vector<std::string>{"plain.txt"}));
}

TEST_F(DriverTest, CancelledPasswordPromptEndsTheExtraction) {
  // Whether a plain file is extracted before the encrypted entry, and the exit code that follows
  // from it.
  struct Case {
    bool fileBefore;
    int exitCode;
  } cases[] = {{false, kExitWarning}, {true, kExitUserBreak}};
  for (const Case &c : cases) {
    // Cancelling on the first entry leaves nothing extracted, which gives the warning; after
    // plain.txt it gives the user-break code.
    SCOPED_TRACE(c.fileBefore ? "after an extracted file" : "first entry");
    ResetRunState();
    // The password prompt reports a cancel.
    SetPasswordPolicy(PasswordAnswer::kCancel);
    FixtureArchive archive;
    if (c.fileBefore) archive.AddFile("plain.txt", Text("plain"));
    Bytes stored = Pattern(112);
    archive.AddRaw(WronglyEncrypted("enc.bin", stored), stored);
    archive.AddFile("after.txt", Text("after"));
    archive.End();
    EXPECT_EQ(Extract(archive), c.exitCode);
    EXPECT_TRUE(Logged(Log(), "! Wrong password for enc.bin")) << Log();
    EXPECT_FALSE(fs::exists(Out("enc.bin")));
    // after.txt is never reached, so the cancel ends the whole extraction.
    EXPECT_FALSE(fs::exists(Out("after.txt")));
  }
}

// ---- volumes and archives that cannot be read ----

TEST_F(DriverTest, DataContinuingInAMissingVolumeFailsAndEndsTheExtraction) {
  Bytes data = Pattern(3000);
  FileHeaderFields split = FixtureArchive::StoredHeader("part.bin", data);
  // The flag says the data continue in a next volume, which does not exist.
  split.flags |= kFileSplitAfter;
  FixtureArchive archive;
  archive.AddRaw(split, data);
  archive.AddFile("after.txt", Text("after"));
  archive.End();
  // The missing volume both ends the run and fails the CRC of the split entry.
  EXPECT_EQ(Extract(archive), kExitCrc);
  EXPECT_TRUE(Logged(Log(), "! The required volume is absent")) << Log();
  EXPECT_TRUE(Logged(Log(), "! CRC failed in part.bin")) << Log();
  EXPECT_FALSE(fs::exists(Out("part.bin")));
  // The run ends at the split entry, so after.txt is never written.
  EXPECT_FALSE(fs::exists(Out("after.txt")));
}

TEST_F(DriverTest, MissingNextVolumeBetweenEntriesIsAWarning) {
  FixtureArchive archive;
  archive.AddFile("first.txt", Text("first"));
  EndArcFields end;
  // The end block says that a next volume follows.
  end.flags = kEndNextVolume;
  archive.End(end);
  // first.txt is already complete, so the missing volume only lowers the result to a warning.
  EXPECT_EQ(Extract(archive), kExitWarning);
  EXPECT_TRUE(Logged(Log(), "! The required volume is absent")) << Log();
  EXPECT_EQ(ReadBytes(Out("first.txt")), Text("first"));
}

TEST_F(DriverTest, ArchiveThatCannotBeOpenedEndsWithCode6) {
  // Nothing was saved at archivePath, so opening it fails.
  EXPECT_EQ(ExtractSaved(), kExitOpen);
  EXPECT_NE(Log().find("! Cannot open "), std::string::npos) << Log();
}

TEST_F(DriverTest, FileWithoutAnArchiveExtractsNothing) {
  // Pseudo-random bytes hold no archive marker.
  WriteBytes(archivePath, Pattern(5000));
  // Finding no archive is a warning, not an open error.
  EXPECT_EQ(ExtractSaved(), kExitWarning);
  EXPECT_TRUE(ListTree(dest).empty());
}

// ---- the test mode of the packer ----

TEST_F(DriverTest, TestModeChecksEveryEntryAndWritesNothing) {
  Bytes data = Pattern(70000);
  FileHeaderFields bad = FixtureArchive::StoredHeader("bad.bin", data);
  // A different bit is flipped here so that the CRC no longer matches the data.
  bad.fileCrc ^= 0x100;
  FixtureArchive archive;
  archive.AddDir("folder");
  archive.AddFile("good.bin", Pattern(90000));
  archive.AddRaw(bad, data);
  archive.End();
  // In test mode every entry is read and checked and nothing is written.
  EXPECT_EQ(Extract(archive, ExtractMode::kTest), kExitCrc);
  EXPECT_TRUE(Logged(Log(), "! CRC failed in bad.bin")) << Log();
  // good.bin comes before the bad entry and is still tested.
  EXPECT_TRUE(Logged(Log(), "Testing good.bin")) << Log();
  // Not even the folder entry is created.
  EXPECT_TRUE(ListTree(dest).empty());

  // The state is reset so that the earlier CRC failure does not set the second result.
  ResetRunState();
  FixtureArchive sound;
  sound.AddFile("good.bin", Pattern(90000));
  sound.End();
  // A sound archive in test mode ends as a success and writes nothing.
  EXPECT_EQ(Extract(sound, ExtractMode::kTest), kExitSuccess) << Log();
  EXPECT_TRUE(ListTree(dest).empty());
}

// ---- a device as output ----

void ExtractOntoADevice(ExtractTest *test, const FixtureArchive &archive) {
  // Answers any replace prompt raised by the name that already exists with Yes to all, so the run
  // reaches the write.
  SetReplacePolicy(ReplaceAnswer::kYesToAll);
  // The driver ends the process; this runs inside the death test's child.
  test->SaveAndStart(archive);
}

// An entry named like a system device opens the device: the run ends with the fatal
// write error. On the host the device is a FIFO standing under the entry's name.
TEST_F(DriverTest, DeviceAsOutputIsAFatalWriteError) {
#ifdef _WIN32
  // NUL is a device name on Windows, so opening it reaches the device and not a file.
  const char *deviceName = "NUL";
#else
  const char *deviceName = "fifo";
  // The FIFO has no reader, so writing the entry into it cannot succeed; sys/stat.h is included
  // above for mkfifo.
  ASSERT_EQ(mkfifo(Out(deviceName).string().c_str(), 0600), 0);
#endif
  FixtureArchive archive;
  archive.AddFile("before.txt", Text("before"));
  archive.AddFile(deviceName, Text("into a device"));
  archive.End();
  // The message is matched as a regular expression against standard error, where SaveAndStart
  // sends the log; its dots match any character.
  EXPECT_EXIT(ExtractOntoADevice(this, archive), ExitedWithCode(kExitWrite),
              std::string("Write error in the file ") + deviceName + ". Probably the disk is full");
  // The file completed before the fatal error stays on disk.
  EXPECT_EQ(ReadBytes(Out("before.txt")), Text("before"));
}

// ---- the packed-data stream on its own ----

class StreamTest : public ExtractTest {
 protected:
  // Saves an archive with one stored entry described by head and opens it at the
  // start of the entry's data.
  void OpenEntry(const FileHeaderFields &head, const Bytes &data) {
    FixtureArchive archive;
    archive.AddRaw(head, data);
    archive.End();
    // Only the data are saved; the driver is not run.
    archive.Save(archivePath);
    std::string name = archivePath.string();
    ASSERT_TRUE(reader.Open(name.c_str()));
    // The header read next must be the entry's file header, so ASSERT stops the test if it is not.
    ASSERT_TRUE(reader.IsArchive(false));
    ASSERT_NE(reader.ReadHeader(), 0u);
    ASSERT_EQ(reader.curHeaderType, kFileHead);
    // The stream reads from reader and has no output yet.
    stream.SetFiles(&reader, nullptr);
    // Limits the reads to the entry's packed bytes, so ReadPacked returns 0 at the end of the
    // entry and not at the end of the archive.
    stream.packedSizeLeft = reader.fileHead.fullPackSize;
  }

  // Left open for the test body, which must close it before TearDown checks that no File was left
  // open.
  Archive reader;
  PackedDataStream stream;
};

TEST_F(StreamTest, StoredEntryOf100000BytesIsReadIn65536And34464Bytes) {
  Bytes data = Pattern(100000);
  OpenEntry(FixtureArchive::StoredHeader("e", data), data);
  std::vector<byte> buffer(kUnstoreBufferSize);
  // 100000 bytes split into one full buffer of 65536 and a remainder of 34464.
  EXPECT_EQ(stream.ReadPacked(buffer.data(), kUnstoreBufferSize), 65536);
  EXPECT_EQ(stream.ReadPacked(buffer.data(), kUnstoreBufferSize), 34464);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 34464), Bytes(data.begin() + 65536, data.end()));
  // Nothing is left after the whole packed size has been read.
  EXPECT_EQ(stream.ReadPacked(buffer.data(), kUnstoreBufferSize), 0);
  EXPECT_EQ(stream.packedRead, 100000);
  reader.Close();
  // Once the archive is closed, a read returns -1 and not 0.
  EXPECT_EQ(stream.ReadPacked(buffer.data(), 16), -1) << "a closed archive";
}

TEST_F(StreamTest, UnstoreWritesOnlyTheUnpackedSizeAndReadsTheRest) {
  Bytes data = Pattern(5000);
  FileHeaderFields head = FixtureArchive::StoredHeader("e", data);
  // The header now says 3000 unpacked bytes while all 5000 bytes stay as packed data.
  head.unpSize = 3000;
  OpenEntry(head, data);
  File out;
  std::string outName = Out("out.bin").string();
  ASSERT_TRUE(out.Create(outName.c_str()));
  // The test expects the reader given in OpenEntry to stay in use after this call passes nullptr
  // for it.
  stream.SetFiles(nullptr, &out);
  // Writes 3000 bytes but reads the packed data to its end, so the archive ends up at the next
  // block.
  stream.UnstoreData(3000);
  EXPECT_EQ(stream.unpackedWritten, 3000u);
  // The CRC covers only the 3000 bytes that were written.
  EXPECT_EQ(stream.UnpackedCrc(), Crc32Of(data.data(), 3000));
  EXPECT_EQ(reader.Tell(), reader.nextBlockPos) << "the position is at the end of the data";
  out.Close();
  reader.Close();
  EXPECT_EQ(ReadBytes(Out("out.bin")), Bytes(data.begin(), data.begin() + 3000));
}

TEST_F(StreamTest, TestModeWritesNothingAndSkipUnpCrcKeepsTheCrcStarted) {
  Bytes data = Pattern(1000);
  OpenEntry(FixtureArchive::StoredHeader("e", data), data);
  File out;
  std::string outName = Out("out.bin").string();
  ASSERT_TRUE(out.Create(outName.c_str()));
  stream.SetFiles(nullptr, &out);
  // In test mode the data are checked through the CRC but never written.
  stream.testMode = true;
  stream.UnstoreData(1000);
  EXPECT_EQ(stream.UnpackedCrc(), Crc32Of(data.data(), data.size()));
  // The output file was created but stays empty.
  EXPECT_EQ(out.FileLength(), 0);

  // Starts a new entry so the count and CRC begin again.
  stream.ResetEntry();
  stream.skipUnpCrc = true;
  stream.WriteUnpacked(data.data(), 1000);
  // With skipUnpCrc the running CRC stays at its starting value of all ones while the byte count
  // still grows.
  EXPECT_EQ(stream.unpackedCrc, 0xFFFFFFFFu);
  EXPECT_EQ(stream.unpackedWritten, 1000u);
  out.Close();
  reader.Close();
}

TEST_F(StreamTest, MemoryAreaTakesExactlyTheDecodedBytes) {
  Bytes data = Pattern(700);
  OpenEntry(FixtureArchive::StoredHeader("e", data), data);
  // The area starts filled with 0xEE, so any byte left unwritten would differ from data.
  Bytes area(700, 0xEE);
  area.push_back(0x55);  // guard byte behind the area
  stream.SetUnpackToMemory(area.data(), 700);
  // Exactly 700 bytes fit, so memoryLeft drops to zero.
  stream.UnstoreData(700);
  EXPECT_EQ(Bytes(area.begin(), area.begin() + 700), data);
  EXPECT_EQ(area[700], 0x55);
  EXPECT_EQ(stream.memoryLeft, 0u);
  // With no room left, the byte must not reach the guard.
  stream.WriteUnpacked(data.data(), 1);  // a count beyond the area is dropped
  EXPECT_EQ(area[700], 0x55);
  reader.Close();
}

TEST_F(StreamTest, SplitEntryKeepsTheCrcOfItsPackedBytes) {
  Bytes data = Pattern(3000);
  FileHeaderFields head = FixtureArchive::StoredHeader("e", data);
  // The entry is marked as continuing in a next volume.
  head.flags |= kFileSplitAfter;
  OpenEntry(head, data);
  std::vector<byte> buffer(4096);
  EXPECT_EQ(stream.ReadPacked(buffer.data(), 1000), 1000);
  // The second read asks for 4096 bytes but gets only the 2000 the entry has left.
  EXPECT_EQ(stream.ReadPacked(buffer.data(), 4096), 2000);
  // packedCrc holds the running value; its complement is the CRC-32 of all 3000 packed bytes.
  EXPECT_EQ(~stream.packedCrc, Crc32Of(data.data(), data.size()));
  reader.Close();
}

}  // namespace extract_test
