// File over the host backend: reads that come up short at the end, the write retry
// (a real partial write, forced by the file-size limit), the fatal paths, the table of
// open files with CloseAll, SavedPosition, seeks, names and the host's mappings.
#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "ui/headless/headless_ui.h"

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string &path, const std::string &data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

bool Exists(const std::string &path) {
  struct stat info;
  // lstat does not follow a symbolic link, so a link counts as existing even when its target is
  // gone.
  return lstat(path.c_str(), &info) == 0;
}

std::string Pattern(size_t n) {
  std::string data(n, 0);
  // Byte i is 'a' + i % 26, so the content at any offset is known; for example, offset 90 holds
  // 'a' + 12, which is 'm'.
  for (size_t i = 0; i < n; i++) data[i] = static_cast<char>('a' + i % 26);
  return data;
}

// Each test works in a folder of its own, with a fresh run state. No File may be
// left in the process-wide table when a test ends.
class FileTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the six X's and creates the folder. The error state, the whole installer
  // state and the headless UI are reset, so nothing left by an earlier test counts here.
  void SetUp() override {
    char pattern[] = "/tmp/zox-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ResetErrors();
    memset(&installerState, 0, sizeof(installerState));
    ResetHeadlessUi();
    headlessUi.quietLog = true;
  }
  void TearDown() override {
    // CloseAll runs before the folder is removed, while the files it may still close or delete are
    // there.
    EXPECT_TRUE(File::CloseAll()) << "a test left a File open";
    fs::remove_all(dir);
  }
  std::string Path(const std::string &name) const { return dir + "/" + name; }
  std::string dir;
};

TEST_F(FileTest, ReadComesUpShortAtTheEndThenGivesZero) {
  WriteWhole(Path("in"), Pattern(100));
  File file;
  ASSERT_TRUE(file.Open(Path("in").c_str()));
  EXPECT_FALSE(file.isCreated);
  char buffer[64];
  EXPECT_EQ(file.Read(buffer, 64), 64);
  // The 100 bytes are read 64 at a time: the second read stops at the end with the remaining 36,
  // and any read after that gives 0.
  EXPECT_EQ(file.Read(buffer, 64), 36);
  EXPECT_EQ(std::string(buffer, 36), Pattern(100).substr(64));
  EXPECT_EQ(file.Read(buffer, 64), 0);
  EXPECT_EQ(file.ReadByte(), 0) << "the end of the file reads as 0";
  file.Seek(0, FILE_BEGIN);
  EXPECT_EQ(file.ReadByte(), 'a');
  // A zero-byte read returns 0 even though bytes remain.
  EXPECT_EQ(file.Read(buffer, 0), 0);
  file.Close();
}

TEST_F(FileTest, CreateWriteAndReadBack) {
  File file;
  ASSERT_TRUE(file.Create(Path("out").c_str()));
  EXPECT_TRUE(file.isCreated);
  file.Write("hello", 5);
  file.Write("", 0);
  EXPECT_EQ(file.Tell(), 5);
  file.Seek(0, FILE_BEGIN);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 8), 5);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadWhole(Path("out")), "hello");
  // Create empties an existing file.
  ASSERT_TRUE(file.Create(Path("out").c_str()));
  EXPECT_EQ(file.FileLength(), 0);
  file.Close();
}

TEST_F(FileTest, WriteOfNothingCallsNothing) {
  File closed;  // any write to a closed File would fail and ask
  closed.Write("x", 0);
  // No question was asked, so a zero-byte write returns before it reaches the closed handle.
  EXPECT_EQ(headlessUi.retryWriteQuestions, 0);
}

// The partial-write fault: a file-size limit lets the system take only part of the
// buffer and then refuse. The SIGXFSZ that comes with the refusal lifts the limit, as
// freeing disk space would, so that the question's Retry succeeds.
rlimit savedLimit;
// Runs on the SIGXFSZ raised by the write that crosses the lowered limit, and restores the limit
// saved before it was lowered, so the next attempt has room.
void LiftFileSizeLimit(int) { setrlimit(RLIMIT_FSIZE, &savedLimit); }

TEST_F(FileTest, RetryAfterAPartialWriteWritesTheBufferExactlyOnce) {
  File file;
  ASSERT_TRUE(file.Create(Path("out").c_str()));
  file.Write("0123456789", 10);
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
  // Without a handler, SIGXFSZ would end the process; the old action is kept so it can be put back
  // afterwards.
  struct sigaction action = {}, oldAction;
  action.sa_handler = LiftFileSizeLimit;
  sigaction(SIGXFSZ, &action, &oldAction);
  rlimit limit = savedLimit;
  limit.rlim_cur = 60;  // 50 of the next 100 bytes fit
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

  // Trace: 10 bytes are already written and the limit is 60, so 50 of the 100 go through and the
  // next attempt fails. The question is then asked once, after which the rest is written, leaving
  // 110 bytes.
  headlessUi.retryWriteAnswers = 1;
  const std::string block = Pattern(100);
  file.Write(block.data(), 100);

  // The limit and the handler are put back before the checks, whether or not the signal came.
  setrlimit(RLIMIT_FSIZE, &savedLimit);
  sigaction(SIGXFSZ, &oldAction, nullptr);
  EXPECT_EQ(headlessUi.retryWriteQuestions, 1);
  EXPECT_NE(strstr(headlessUi.lastQuestion, "Write error in the file"), nullptr);
  EXPECT_NE(strstr(headlessUi.lastQuestion, Path("out").c_str()), nullptr);
  // 110 = 10 + 100, so the retry did not write a second time the 50 bytes that had already gone
  // through.
  EXPECT_EQ(file.Tell(), 110);
  file.Close();
  EXPECT_EQ(ReadWhole(Path("out")), "0123456789" + block);
}

TEST_F(FileTest, FailedWriteIsIgnoredWhenErrorsAreNotReported) {
  File full;
  // Every write to /dev/full fails with a full-device error, which needs no setup.
  ASSERT_TRUE(full.Open("/dev/full", nullptr, true));
  // With reportErrors clear, the failed write is dropped: no question is asked and the process
  // does not exit.
  full.reportErrors = false;
  full.Write("abc", 3);
  EXPECT_EQ(headlessUi.retryWriteQuestions, 0);
  full.Close();
}

// Cancel after a failed write: string 116 is logged, the outputs being written are
// deleted and the process ends with 5. (/dev/full is opened, not created: a created
// File would be deleted, and a device node must never be.)
void WriteToAFullDeviceAndCancel(const std::string &output) {
  // This runs in the death test's child process, so what it resets and leaves open does not reach
  // the test itself.
  ResetHeadlessUi();
  headlessUi.retryWriteAnswers = 2;
  static File partial;
  partial.Create(output.c_str());
  partial.Write("half", 4);
  static File full;
  full.Open("/dev/full", nullptr, true);
  // This write fails, the question is answered with Cancel, and the process exits from inside the
  // call.
  full.Write("abc", 3);
}

TEST_F(FileTest, CancelledWriteEndsWithCode5AndDeletesTheOutput) {
  // The child's standard error must contain the logged message; the deletion is then checked from
  // the parent, which shares the file system.
  EXPECT_EXIT(WriteToAFullDeviceAndCancel(Path("partial")), ::testing::ExitedWithCode(kExitWrite),
              "Write error in the file /dev/full. Probably the disk is full");
  EXPECT_FALSE(Exists(Path("partial")));
  EXPECT_TRUE(Exists("/dev/full"));
}

// /proc/self/mem cannot be read at offset 0: a real read failure.
void ReadUnreadable() {
  ResetHeadlessUi();
  static File file;
  file.Open("/proc/self/mem");
  char buffer[16];
  file.Read(buffer, sizeof(buffer));
}

TEST_F(FileTest, ReadFailureEndsWithCode2) {
  EXPECT_EXIT(ReadUnreadable(), ::testing::ExitedWithCode(kExitFatal),
              "Read error in the file /proc/self/mem");
}

TEST_F(FileTest, ReadFailureGivesMinusOneWhenErrorsAreNotReported) {
  File file;
  ASSERT_TRUE(file.Open("/proc/self/mem"));
  file.reportErrors = false;
  char buffer[16];
  // Both Read and DirectRead give -1 for a failed read, which keeps it apart from the 0 that means
  // the end of the file.
  EXPECT_EQ(file.Read(buffer, sizeof(buffer)), -1);
  EXPECT_EQ(file.DirectRead(buffer, sizeof(buffer)), -1);
  file.Close();
}

void SeekBeforeTheStart(const std::string &path) {
  static File file;
  file.Open(path.c_str());
  // Offset -5 from the start lies before the first byte, so the seek fails; unlike RawSeek, Seek
  // ends the process when it fails.
  file.Seek(-5, FILE_BEGIN);
}

TEST_F(FileTest, SeekFailureEndsWithCode2) {
  WriteWhole(Path("in"), "x");
  // The empty pattern accepts any output, so only the exit code is checked.
  EXPECT_EXIT(SeekBeforeTheStart(Path("in")), ::testing::ExitedWithCode(kExitFatal), "");
}

TEST_F(FileTest, RawSeekTurnsNegativeOffsetsIntoAbsolutePositions) {
  WriteWhole(Path("in"), Pattern(100));
  File file;
  EXPECT_TRUE(file.RawSeek(5, FILE_BEGIN)) << "a closed File does nothing and succeeds";
  ASSERT_TRUE(file.Open(Path("in").c_str()));
  // -10 from an end at 100 is position 90; once ReadByte has moved on to 91, -21 from there is 70.
  EXPECT_TRUE(file.RawSeek(-10, FILE_END));
  EXPECT_EQ(file.Tell(), 90);
  EXPECT_EQ(file.ReadByte(), Pattern(100)[90]);
  EXPECT_TRUE(file.RawSeek(-21, FILE_CURRENT));
  EXPECT_EQ(file.Tell(), 70);
  // -101 from the end and -71 from 70 would both be position -1, before the start, so both fail.
  EXPECT_FALSE(file.RawSeek(-101, FILE_END)) << "before the start";
  EXPECT_FALSE(file.RawSeek(-71, FILE_CURRENT));
  EXPECT_TRUE(file.RawSeek(1000, FILE_BEGIN)) << "past the end is allowed";
  char byteRead;
  EXPECT_EQ(file.Read(&byteRead, 1), 0);
  file.Close();
}

TEST_F(FileTest, FileLengthKeepsThePosition) {
  WriteWhole(Path("in"), Pattern(100));
  File file;
  ASSERT_TRUE(file.Open(Path("in").c_str()));
  file.Seek(33, FILE_BEGIN);
  EXPECT_EQ(file.FileLength(), 100);
  EXPECT_EQ(file.Tell(), 33);
  file.Close();
}

TEST_F(FileTest, SavedPositionSeeksBackUnlessTheFileWasClosedMeanwhile) {
  WriteWhole(Path("in"), Pattern(100));
  File file;
  ASSERT_TRUE(file.Open(Path("in").c_str()));
  file.Seek(40, FILE_BEGIN);
  {
    // Position 40 is saved here and sought back to when saved leaves the block, which undoes the
    // seek to 80.
    SavedPosition saved(&file);
    file.Seek(80, FILE_BEGIN);
  }
  EXPECT_EQ(file.Tell(), 40);
  {
    SavedPosition saved(&file);
    // The close in between stops the restore, so the position 7 set after reopening stays.
    file.Close();
    ASSERT_TRUE(file.Open(Path("in").c_str()));
    file.Seek(7, FILE_BEGIN);
  }
  EXPECT_EQ(file.Tell(), 7) << "closed and reopened: no seek";
  file.Close();
  { SavedPosition onClosedFile(&file); }
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, CloseOnAClosedFileSucceedsAndStillCounts) {
  File file;
  // closeCount counts calls to Close, even on a File that was never open.
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(file.closeCount, 1u);
  WriteWhole(Path("in"), "x");
  ASSERT_TRUE(file.Open(Path("in").c_str()));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(file.closeCount, 2u);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, DestroyingAnOpenCreatedFileDeletesIt) {
  {
    // This File goes out of scope still open and created, so its destructor deletes the output.
    File file;
    ASSERT_TRUE(file.Create(Path("dropped").c_str()));
    file.Write("data", 4);
  }
  EXPECT_FALSE(Exists(Path("dropped")));
  {
    File file;
    ASSERT_TRUE(file.Create(Path("kept").c_str()));
    file.Write("data", 4);
    file.Close();
  }
  EXPECT_EQ(ReadWhole(Path("kept")), "data");
  WriteWhole(Path("input"), "in");
  {
    File file;
    ASSERT_TRUE(file.Open(Path("input").c_str(), nullptr, true));
  }
  EXPECT_TRUE(Exists(Path("input"))) << "an opened file is only closed";
}

// With allowDelete clear the destructor keeps the file but still closes it: the
// handle and the table entry must not outlive the object.
TEST_F(FileTest, DestroyingAKeptCreatedFileClosesIt) {
  {
    File file;
    ASSERT_TRUE(file.Create(Path("kept").c_str()));
    file.allowDelete = false;
    file.Write("part", 4);
  }
  EXPECT_EQ(ReadWhole(Path("kept")), "part");
  EXPECT_TRUE(File::CloseAll()) << "nothing left in the table";
}

TEST_F(FileTest, DeleteRemovesOnlyCreatedFilesAndOnlyWhenAllowed) {
  WriteWhole(Path("input"), "in");
  File input;
  ASSERT_TRUE(input.Open(Path("input").c_str()));
  EXPECT_FALSE(input.Delete()) << "a file opened for reading is never deleted";
  EXPECT_TRUE(input.IsOpen());
  input.Close();
  EXPECT_TRUE(Exists(Path("input")));

  File output;
  ASSERT_TRUE(output.Create(Path("output").c_str()));
  output.allowDelete = false;
  // With allowDelete clear, Delete fails and does not close the file.
  EXPECT_FALSE(output.Delete());
  EXPECT_TRUE(output.IsOpen()) << "stays open and intact";
  output.allowDelete = true;
  EXPECT_TRUE(output.Delete());
  EXPECT_FALSE(output.IsOpen());
  EXPECT_FALSE(Exists(Path("output")));

  File closedThenDeleted;
  ASSERT_TRUE(closedThenDeleted.Create(Path("closed").c_str()));
  closedThenDeleted.Close();
  // The fileName stored by Create is still there after Close, so Delete can use it.
  EXPECT_TRUE(closedThenDeleted.Delete()) << "a closed created file is deleted by name";
  EXPECT_FALSE(Exists(Path("closed")));
}

// A created File on something that is not a plain file is never unlinked.
TEST_F(FileTest, DeleteNeverRemovesAFifo) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  File file;
  // Create on an existing FIFO opens it in place, and IsDevice counts it as a device.
  ASSERT_TRUE(file.Create(Path("fifo").c_str()));
  EXPECT_TRUE(file.IsDevice());
  EXPECT_FALSE(file.Delete());
  EXPECT_TRUE(Exists(Path("fifo")));
}

TEST_F(FileTest, CloseAllClosesInputsAndDeletesOutputs) {
  WriteWhole(Path("input"), "in");
  File input, output, kept;
  ASSERT_TRUE(input.Open(Path("input").c_str()));
  ASSERT_TRUE(output.Create(Path("output").c_str()));
  ASSERT_TRUE(kept.Create(Path("kept").c_str()));
  kept.allowDelete = false;
  // CloseAll goes on past the kept output, which it may not delete, and reports that with false;
  // the other two are handled.
  EXPECT_FALSE(File::CloseAll()) << "the kept output could not be deleted";
  EXPECT_FALSE(input.IsOpen());
  EXPECT_FALSE(input.reportErrors);
  EXPECT_TRUE(Exists(Path("input")));
  EXPECT_FALSE(output.IsOpen());
  EXPECT_FALSE(Exists(Path("output")));
  EXPECT_TRUE(kept.IsOpen()) << "neither closed nor deleted";
  EXPECT_TRUE(Exists(Path("kept")));
  kept.allowDelete = true;
  // Once deletion is allowed, a second CloseAll finds the kept output still registered and deletes
  // it.
  EXPECT_TRUE(File::CloseAll());
  EXPECT_FALSE(Exists(Path("kept")));
}

TEST_F(FileTest, The257thOpenFileWorksButIsNotRegistered) {
  std::vector<std::unique_ptr<File>> files;
  // 256 created Files take every slot of the table, so the next File is left out of it.
  for (int i = 0; i < 256; i++) {
    files.push_back(std::make_unique<File>());
    ASSERT_TRUE(files.back()->Create(Path("f" + std::to_string(i)).c_str())) << i;
  }
  File extra;
  ASSERT_TRUE(extra.Create(Path("extra").c_str()));
  extra.Write("x", 1);
  // CloseAll deletes all 256 registered outputs but not the extra one, which it has no entry for.
  EXPECT_TRUE(File::CloseAll());
  EXPECT_FALSE(Exists(Path("f0")));
  EXPECT_FALSE(Exists(Path("f255")));
  EXPECT_TRUE(extra.IsOpen()) << "CloseAll leaves the unregistered file alone";
  EXPECT_TRUE(Exists(Path("extra")));
  // A slot is free again: a new File is registered.
  File again;
  // The first CloseAll emptied the table, so this File gets a slot.
  ASSERT_TRUE(again.Create(Path("again").c_str()));
  EXPECT_TRUE(File::CloseAll());
  EXPECT_FALSE(Exists(Path("again")));
  // extra is closed by hand, since no CloseAll will reach it.
  extra.Close();
}

TEST_F(FileTest, FailedOpenKeepsTheOldHandleAndNames) {
  WriteWhole(Path("input"), "in");
  File file;
  ASSERT_TRUE(file.Open(Path("input").c_str()));
  HANDLE handle = file.handle;
  // A missing name fails without touching the open handle or the stored name.
  EXPECT_FALSE(file.Open(Path("missing").c_str()));
  EXPECT_EQ(file.handle, handle);
  EXPECT_EQ(std::string(file.fileName), Path("input"));
  EXPECT_FALSE(file.Open(dir.c_str())) << "a folder cannot be opened as a file";
  file.Close();
}

TEST_F(FileTest, OpeningAnOpenFileClosesTheOldHandle) {
  WriteWhole(Path("a"), "a");
  WriteWhole(Path("b"), "b");
  File file;
  ASSERT_TRUE(file.Open(Path("a").c_str()));
  // On the host, a HANDLE holds the file descriptor as a pointer-sized integer.
  int oldDescriptor = static_cast<int>(reinterpret_cast<intptr_t>(file.handle));
  ASSERT_TRUE(file.Open(Path("b").c_str()));
  EXPECT_EQ(file.closeCount, 1u);
  // fcntl with F_GETFD fails on a closed descriptor, which shows that the reopen closed the first
  // one.
  EXPECT_EQ(fcntl(oldDescriptor, F_GETFD), -1) << "the old descriptor is closed";
  EXPECT_EQ(file.ReadByte(), 'b');
  file.Close();
  EXPECT_TRUE(File::CloseAll());
}

TEST_F(FileTest, FailedCreateKeepsNamesAndMarksTheFileCreated) {
  File file;
  std::string name = Path("no/such/folder");
  EXPECT_FALSE(file.Create(name.c_str()));
  EXPECT_FALSE(file.IsOpen());
  // isCreated is set even though nothing was created, and the name is kept.
  EXPECT_TRUE(file.isCreated);
  EXPECT_EQ(std::string(file.fileName), name);
}

TEST_F(FileTest, ReportingVariantsLogTheirMessages) {
  File file;
  std::string missing = Path("missing");
  EXPECT_FALSE(file.OpenOrReport(missing.c_str(), nullptr));
  EXPECT_EQ(errorHandler.exitCode, 0) << "no code for an open error";
  EXPECT_NE(strstr(HeadlessLogText(), ("Cannot open " + missing).c_str()), nullptr);
  std::string bad = Path("no/such");
  EXPECT_FALSE(file.CreateOrReport(bad.c_str(), nullptr));
  EXPECT_EQ(errorHandler.exitCode, kExitCreate);
  EXPECT_NE(strstr(HeadlessLogText(), ("Cannot create " + bad).c_str()), nullptr);
}

TEST_F(FileTest, WideNameIsUsedWhenPresentAndNotEmpty) {
  WriteWhole(Path("narrow"), "N");
  WriteWhole(Path("wide\xC3\xA9"), "W");
  std::u16string wideName;
  // mkdtemp fills the template with letters and digits, so the path so far is ASCII, and widening
  // each byte gives its UTF-16 form.
  for (char c : Path("wide")) wideName += static_cast<char16_t>(static_cast<byte>(c));
  wideName += u"\u00E9";
  const wchar *nameW = reinterpret_cast<const wchar *>(wideName.c_str());
  File file;
  ASSERT_TRUE(file.Open(Path("narrow").c_str(), nameW));
  // U+00E9 becomes C3 A9 in UTF-8, the name written on disk above. The narrow name points at a
  // different file, so reading 'W' shows which name was used.
  EXPECT_EQ(file.ReadByte(), 'W');
  EXPECT_EQ(std::u16string(file.fileNameW), wideName);
  EXPECT_EQ(std::string(file.fileName), Path("narrow")) << "both names are kept as given";
  ASSERT_TRUE(file.Open(Path("narrow").c_str(), u""));
  EXPECT_EQ(file.ReadByte(), 'N') << "an empty wide name means the narrow one";
  EXPECT_EQ(file.fileNameW[0], 0);
  // With no narrow name, it is made from the wide one in UTF-8, matching the name on disk.
  ASSERT_TRUE(file.Open(nullptr, nameW));
  EXPECT_EQ(std::string(file.fileName), Path("wide\xC3\xA9")) << "narrow name made from the wide";
  file.Close();
}

TEST_F(FileTest, BackslashIsTheSeparator) {
  fs::create_directory(Path("sub"));
  File file;
  // The backslashes reach the disk as folder separators, while fileName keeps them as given.
  ASSERT_TRUE(file.Create((dir + "\\sub\\out").c_str()));
  file.Close();
  EXPECT_TRUE(Exists(Path("sub/out")));
  EXPECT_EQ(std::string(file.fileName), dir + "\\sub\\out");
}

TEST_F(FileTest, PreallocSetsTheLengthAndReturnsToTheStart) {
  File file;
  ASSERT_TRUE(file.Create(Path("out").c_str()));
  // 5000 bytes are set aside and the position goes back to 0, so writing starts at the front.
  file.Prealloc(5000);
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_EQ(file.FileLength(), 5000);
  file.Write("abc", 3);
  // Truncate cuts the file at the current position, which is 3 after the write.
  EXPECT_TRUE(file.Truncate());
  EXPECT_EQ(file.FileLength(), 3) << "Truncate cuts off what was preallocated";
  file.Close();
}

TEST_F(FileTest, SetOpenFileTimeSetsThePresentTimesOnly) {
  File file;
  ASSERT_TRUE(file.Create(Path("out").c_str()));
  struct stat before;
  ASSERT_EQ(fstat(static_cast<int>(reinterpret_cast<intptr_t>(file.handle)), &before), 0);
  TimeStamp modification, unset;
  // The fields are packed as in a DOS date and time: years from 1980 in bits 25 up, month at bit
  // 21, day at 16, hour at 11, minute at 5, and the seconds halved in the low five bits.
  modification.SetDos((30u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (34u << 5) | 28u);
  // The second time is null and the third an unset TimeStamp, so only the first, present and set,
  // changes the file.
  file.SetOpenFileTime(&modification, nullptr, &unset);
  file.Close();
  struct stat after;
  ASSERT_EQ(stat(Path("out").c_str(), &after), 0);
  FILETIME utc;
  modification.GetFileTime(&utc);
  int64 ticks =
      static_cast<int64>((static_cast<uint64>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime);
  // FILETIME counts 100-nanosecond ticks from its own epoch. Dividing by 10^7 gives seconds, and
  // 11644473600 is the number of seconds between that epoch and the Unix one.
  EXPECT_EQ(after.st_mtim.tv_sec, ticks / 10000000 - 11644473600LL);
  // A DOS time has no part below the second, so the nanoseconds are 0.
  EXPECT_EQ(after.st_mtim.tv_nsec, 0);
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec) << "an unset time is left alone";
}

TEST_F(FileTest, SetAttributesReadOnlyWorksByNameAfterClose) {
  File file;
  ASSERT_TRUE(file.Create(Path("out").c_str()));
  file.Close();
  // After Close the attributes are set through the stored name; read-only clears every write bit,
  // 0222.
  EXPECT_TRUE(file.SetAttributes(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  struct stat info;
  ASSERT_EQ(stat(Path("out").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
  // FILE_ATTRIBUTE_NORMAL gives the owner write access back.
  EXPECT_TRUE(file.SetAttributes(FILE_ATTRIBUTE_NORMAL));
  ASSERT_EQ(stat(Path("out").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

TEST_F(FileTest, DevicesArePipesAndCharacterDevices) {
  File file;
  EXPECT_FALSE(file.IsDevice()) << "closed";
  ASSERT_TRUE(file.Open("/dev/null"));
  EXPECT_TRUE(file.IsDevice());
  file.Close();
  WriteWhole(Path("plain"), "x");
  ASSERT_TRUE(file.Open(Path("plain").c_str()));
  EXPECT_FALSE(file.IsDevice());
  file.Close();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  File pipeEnd;
  // The pipe's read end is put straight into handle, without Open or Create.
  pipeEnd.handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(fds[0]));
  EXPECT_TRUE(pipeEnd.IsDevice());
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  close(fds[1]);
  char buffer[100000];
  // The 100000-byte request returns only the 3 bytes written, since the write end is already
  // closed; the next read gives 0 for the end of the pipe.
  EXPECT_EQ(pipeEnd.Read(buffer, sizeof(buffer)), 3) << "a pipe read returns what is there";
  EXPECT_EQ(pipeEnd.Read(buffer, sizeof(buffer)), 0);
  EXPECT_TRUE(pipeEnd.Close());
}

}  // namespace
