// The error handler: the exit-code priority rule, error lines and their suppression
// after a Cancel, the write question, and the fatal stop, which must close every file,
// delete the outputs being written and end the process with its own code.
#include "run/error_handler.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "run/installer_state.h"
#include "ui/headless/headless_ui.h"
#include "ui/message_table.h"

namespace {

// Clears the recorded errors, the whole installer state and the headless UI, so each test starts
// with exit code 0, no Cancel and no error lines. quietLog keeps the log off standard error
// (FatalExitTest turns it back on), and the message table is freed so no table from an earlier
// test remains.
void ResetRun() {
  ResetErrors();
  memset(&installerState, 0, sizeof(installerState));
  ResetHeadlessUi();
  headlessUi.quietLog = true;
  FreeMessageTable(&messageTable);
}

// stat succeeds for a file or a folder alike, so this only tells whether something is at the path.
bool Exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// codes are passed to SetErrorCode in this order; exitCode is the value expected afterwards.
struct PriorityCase {
  const char *name;
  std::vector<int> codes;
  int exitCode;
};

class SetErrorCodePriority : public ::testing::TestWithParam<PriorityCase> {};

// The cases trace the rule: {3, 1} keeps 3 because a warning never replaces an error, while {3, 9}
// gives 9 and {9, 3} gives 3 because the latest error wins. Fatal 2 does not replace 3 ({3, 2}
// stays 3), and Break 255 gives way to 8 but not to 1 or 2.
TEST_P(SetErrorCodePriority, WarningNeverHidesAnErrorAndTheLatestErrorWins) {
  ResetRun();
  for (int code : GetParam().codes)
    SetErrorCode(code);
  EXPECT_EQ(errorHandler.exitCode, GetParam().exitCode);
  // The count grows by one per call, also for calls that leave the exit code unchanged.
  EXPECT_EQ(errorHandler.errorCount, static_cast<int>(GetParam().codes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SetErrorCodePriority,
    ::testing::Values(PriorityCase{"Nothing", {}, 0},
                      PriorityCase{"CrcThenWarning", {3, 1}, 3},
                      PriorityCase{"WarningThenCrc", {1, 3}, 3},
                      PriorityCase{"CrcThenCreate", {3, 9}, 9},
                      PriorityCase{"CreateThenCrc", {9, 3}, 3},
                      PriorityCase{"CrcThenFatal", {3, 2}, 3},
                      PriorityCase{"WarningThenFatal", {1, 2}, 2},
                      PriorityCase{"FatalThenWarning", {2, 1}, 2},
                      PriorityCase{"FatalThenCrc", {2, 3}, 3},
                      PriorityCase{"BreakOverNothing", {255}, 255},
                      PriorityCase{"BreakAfterWarning", {1, 255}, 1},
                      PriorityCase{"BreakThenWarning", {255, 1}, 255},
                      PriorityCase{"BreakThenFatal", {255, 2}, 255},
                      PriorityCase{"BreakThenMemory", {255, 8}, 8},
                      PriorityCase{"WriteThenOpen", {5, 6}, 6},
                      PriorityCase{"FatalThenFatal", {2, 2}, 2}),
    [](const ::testing::TestParamInfo<PriorityCase> &info) { return info.param.name; });

TEST(ResetErrors, ClearsCodeAndCount) {
  ResetRun();
  SetErrorCode(3);
  ResetErrors();
  EXPECT_EQ(errorHandler.exitCode, 0);
  EXPECT_EQ(errorHandler.errorCount, 0);
  // The warning rule compares with the current code, so once the reset has put it back to 0 a
  // warning is recorded again.
  SetErrorCode(1);
  EXPECT_EQ(errorHandler.exitCode, 1) << "after a reset a warning counts again";
}

// Empty and null texts log nothing, which is why the count stays at 1; each logged line gets a "!
// " prefix and a newline.
TEST(ReportError, LogsAnErrorLineUntilTheUserCancels) {
  ResetRun();
  errno = EACCES;
  ReportError("Cannot open %s", "a.txt");
  EXPECT_EQ(errno, EACCES) << "the caller's last-error code survives the report";
  ReportError("");
  ReportError(nullptr);
  EXPECT_EQ(installerState.errorLineCount, 1);
  EXPECT_STREQ(HeadlessLogText(), "! Cannot open a.txt\n");
  EXPECT_EQ(errorHandler.errorCount, 0) << "reporting records no code";

  // Any non-zero cancelState suppresses further error lines.
  installerState.cancelState = 1;
  ReportError("Cannot open %s", "b.txt");
  EXPECT_EQ(installerState.errorLineCount, 1);
  EXPECT_STREQ(HeadlessLogText(), "! Cannot open a.txt\n");
}

// The formatted argument is printed as it stands, so its % sequences reach the log literally.
TEST(ReportError, TextIsNotTakenAsAFormatAgain) {
  ResetRun();
  ReportError("Cannot open %s", "%s%s%s%n");
  EXPECT_STREQ(HeadlessLogText(), "! Cannot open %s%s%s%n\n");
}

// These messages leave the exit code at 0; a caller that wants a code must call SetErrorCode
// itself.
TEST(ReportError, OpenAndCreateMessagesRecordNoCode) {
  ResetRun();
  ReportOpenError("in.zox");
  ReportCreateError("out.txt");
  EXPECT_STREQ(HeadlessLogText(), "! Cannot open in.zox\n! Cannot create out.txt\n");
  EXPECT_EQ(errorHandler.exitCode, 0);
}

// With retryWriteAnswers at 0 the headless UI answers Cancel; set to 2 it gives two Retry answers
// and then Cancel, making four questions in all here.
TEST(AskRetryWrite, AnswersCancelUnlessTheCallerAllowsRetries) {
  ResetRun();
  errno = ENOSPC;
  EXPECT_FALSE(AskRetryWrite("big.bin"));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_STREQ(headlessUi.lastQuestion,
               "Write error in the file big.bin. Probably the disk is full");
  headlessUi.retryWriteAnswers = 2;
  EXPECT_TRUE(AskRetryWrite("big.bin"));
  EXPECT_TRUE(AskRetryWrite("big.bin"));
  EXPECT_FALSE(AskRetryWrite("big.bin"));
  EXPECT_EQ(headlessUi.retryWriteQuestions, 4);
  EXPECT_EQ(installerState.errorLineCount, 0) << "the question itself logs nothing";
}

// The fatal stop ends the process, so each case runs in a child process.
class FatalExitTest : public ::testing::Test {
 protected:
  // The death tests match their regex against the child's standard error, so the log has to be
  // written there. mkdtemp fills in the XXXXXX in place, which is why the pattern is a writable
  // array.
  void SetUp() override {
    ResetRun();
    headlessUi.quietLog = false;  // the child's log on standard error is checked
    char pattern[] = "/tmp/zox-fatal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  // Removes the folder with everything the child processes left in it.
  void TearDown() override {
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string folder;
};

// The recorded 3 would outrank a later 2 under the priority rule, yet the stop exits with its own
// code 2.
TEST_F(FatalExitTest, EndsWithItsOwnCodeAlthoughAnotherIsRecorded) {
  SetErrorCode(3);
  EXPECT_EXIT(ReadErrorExit("setup.exe"), ::testing::ExitedWithCode(2),
              "Read error in the file setup\\.exe");
}

// The input is made and closed in this process; only the child opens it for reading and writes the
// output, and the parent checks the disk after the child has ended.
TEST_F(FatalExitTest, DeletesOutputsBeingWrittenAndKeepsOtherFiles) {
  std::string output = folder + "/half-written.bin";
  std::string input = folder + "/archive.zox";
  {
    File existing;
    ASSERT_TRUE(existing.Create(input.c_str()));
    existing.Write("data", 4);
    ASSERT_TRUE(existing.Close());
  }
  // Neither File is closed here: the fatal stop has to find them still open, delete the one being
  // written and keep the one that was only read.
  auto run = [&] {
    File archive, out;
    archive.Open(input.c_str());
    out.Create(output.c_str());
    out.Write("partial", 7);
    WriteErrorExit(output.c_str());
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(5), "Write error in the file .*half-written");
  EXPECT_FALSE(Exists(output)) << "the half-written output is deleted";
  EXPECT_TRUE(Exists(input)) << "a file that was only read stays";
}

// Each EXPECT_EXIT runs in a new child, so the cases do not affect one another; "^$" matches only
// an empty standard error, so the seek stop and the break must log nothing.
TEST_F(FatalExitTest, EachExitHelperEndsWithItsCodeAndMessage) {
  struct Case {
    const char *name;
    void (*stop)();
    int code;
    const char *message;
  } cases[] = {
      {"Read", [] { ReadErrorExit("r.bin"); }, 2, "Read error in the file r\\.bin"},
      {"Write", [] { WriteErrorExit("w.bin"); }, 5, "Write error in the file w\\.bin"},
      {"Close", [] { CloseErrorExit("c.bin"); }, 2, "File close error"},
      {"Seek", [] { SeekErrorExit("s.bin"); }, 2, "^$"},
      {"Memory", [] { OutOfMemory(); }, 8, "Not enough memory"},
      {"Break", [] { FatalExit(255); }, 255, "^$"},
  };
  for (const Case &c : cases)
    EXPECT_EXIT(c.stop(), ::testing::ExitedWithCode(c.code), c.message) << c.name;
}

// The memory message is written even though cancelState already suppresses other error lines.
TEST_F(FatalExitTest, OutOfMemoryIsLoggedEvenAfterCancel) {
  installerState.cancelState = 1;
  EXPECT_EXIT(OutOfMemory(), ::testing::ExitedWithCode(8), "Not enough memory");
  // ReportError stays silent after Cancel, so the read error shows nothing.
  EXPECT_EXIT(ReadErrorExit("r.bin"), ::testing::ExitedWithCode(2), "^$");
}

// Exits with 0 when FatalExit left the state the start dialog needs and removed the
// temporary folder; the hook replaces the process end for this check.
TEST_F(FatalExitTest, FinishesTheDialogStateAndRemovesTheTempFolder) {
  // static so the hook lambda, which captures nothing, can reach it; the parent sets it before the
  // child runs and checks the file after.
  static std::string marker;
  marker = folder + "/temp-removed";
  auto run = [] {
    installerState.tempMode = true;
    installerState.extractionRunning = true;
    strcpy(installerState.password, "secret");
    // The file is written only if FatalExit reaches the temp-folder removal in the child.
    removeTempFolderHook = [] {
      FILE *f = fopen(marker.c_str(), "w");
      if (f != nullptr)
        fclose(f);
    };
    FatalExit(9);
  };
  // An empty regex accepts any output; the exit code and the marker file are what is checked.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(9), "");
  EXPECT_TRUE(Exists(marker));
  removeTempFolderHook = nullptr;
}

// The hook runs after the dialog, and it exits with 42 only if closeState is set,
// extractionRunning is cleared, fatalErrorShown is set, the dialog was shown exactly once and the
// exit code is 2; 43 marks any other state.
TEST_F(FatalExitTest, DialogStateIsSetBeforeTheDialogIsShown) {
  auto run = [] {
    installerState.extractionRunning = true;
    removeTempFolderHook = [] {
      // Reached after ShowDialogAfterFatalError: check what it saw.
      bool ok = installerState.closeState && !installerState.extractionRunning &&
                installerState.fatalErrorShown && headlessUi.fatalDialogShown == 1 &&
                errorHandler.exitCode == 2;
      // _exit ends the child at once with the chosen code.
      _exit(ok ? 42 : 43);
    };
    installerState.tempMode = true;
    FatalExit(2);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(42), "");
  removeTempFolderHook = nullptr;
}

// CheckUserBreak's quiet period starts at its first call in the process, so these
// cases run in a fresh process each (the threadsafe death-test style re-runs the test
// from its start in a new program).
TEST_F(FatalExitTest, UserBreakIsQuietForTheFirst100MsThenEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string output = folder + "/being-written.bin";
  auto run = [&] {
    File out;
    out.Create(output.c_str());
    installerState.cancelState = 1;
    CheckUserBreak();  // starts the clock
    CheckUserBreak();
    // Within the first 100 ms no checkpoint pumps messages or ends the run, even though Cancel is
    // set; 43 marks the failure.
    if (headlessUi.pumpCount != 0)
      _exit(43);
    // 150 ms is past the quiet period, so this checkpoint sees the Cancel, deletes the output and
    // ends with 255; 44 would mean it returned.
    usleep(150 * 1000);
    CheckUserBreak();
    _exit(44);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), "");
  EXPECT_FALSE(Exists(output));
}

TEST_F(FatalExitTest, UserBreakPumpsMessagesWhileNotCancelled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    // static so the capture-free hook can count across calls.
    static int pumpsBeforeCancel;
    CheckUserBreak();
    usleep(150 * 1000);
    // The second pump sees a Cancel press, the checkpoint after it ends the run.
    headlessUi.pumpHook = [] {
      if (++pumpsBeforeCancel == 2)
        installerState.cancelState = 1;
    };
    // The first pump sees no Cancel. The second sets it, but that same checkpoint returns, so the
    // Cancel takes effect only at the next one.
    CheckUserBreak();
    CheckUserBreak();
    if (headlessUi.pumpCount != 2 || errorHandler.exitCode != 0)
      _exit(43);
    // SetErrorCode alone would keep 1 over a later 255 (BreakAfterWarning), so the 255 exit comes
    // from the break stop itself.
    SetErrorCode(1);
    CheckUserBreak();
    _exit(44);
  };
  // A run that records a warning before the Cancel still ends with 255.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), "");
}

}  // namespace
