// The prompts' shared rules driven by the headless policy (what each answer does to
// the answer character, the name buffer, overwriteAll/skipAll, cancelState and the
// existing file), the terminal questions, and the log and progress helpers.
#include "ui/prompts.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "run/installer_state.h"
#include "ui/headless/headless_ui.h"
#include "ui/headless/prompt_policy.h"
#include "ui/log.h"

namespace {

class PromptTest : public ::testing::Test {
 protected:
  // installerState is a global that answers write into, so it is zeroed before every test; the
  // headless UI and the prompt policies are reset for the same reason. mkdtemp replaces the XXXXXX
  // in place, which is why the pattern is a writable array.
  void SetUp() override {
    memset(&installerState, 0, sizeof(installerState));
    ResetHeadlessUi();
    headlessUi.quietLog = true;
    ResetHeadlessPrompts();
    char pattern[] = "/tmp/zox-prompts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  // The files are made writable again before unlink. The folder is removed last because rmdir
  // removes only an empty directory.
  void TearDown() override {
    ResetHeadlessPrompts();
    // Hooks set by a test must not reach the suites that run after it in this process.
    ResetHeadlessUi();
    for (const std::string &name : created) {
      chmod(name.c_str(), 0644);
      unlink(name.c_str());
    }
    rmdir(folder.c_str());
  }
  // A read-only file of the test's own folder.
  std::string ReadOnlyFile(const char *name) {
    // The file holds "old", three bytes, which the terminal cases expect as the existing size.
    // Mode 0444 lets Writable show whether an answer cleared the read-only attribute. The path is
    // recorded so that TearDown removes it.
    std::string path = folder + "/" + name;
    FILE *file = fopen(path.c_str(), "w");
    EXPECT_NE(file, nullptr);
    fputs("old", file);
    fclose(file);
    chmod(path.c_str(), 0444);
    created.push_back(path);
    return path;
  }
  // Checks only the owner write bit; a path that cannot be stat'ed counts as not writable.
  static bool Writable(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
  }
  // AskReplace on a copy of name in a buffer of the size the callers use.
  char Ask(const std::string &name, char start = '?') {
    // strncpy does not terminate a source that fills the count, so the last byte is set to 0 by
    // hand; longer names are cut to kPromptNameSize - 1 characters.
    strncpy(buffer, name.c_str(), sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = 0;
    char answer = start;
    // Size 1234 and the DOS time are fixed values that the tests look for in HeadlessPromptsAsked,
    // and, for the size, as "1,234 bytes" on the terminal.
    AskReplace(&answer, buffer, 1234, 0x5A6B7C8D);
    return answer;
  }

  std::string folder;
  std::vector<std::string> created;
  // AskReplace writes the new name into this buffer for Rename, so the tests read it after Ask
  // returns.
  char buffer[kPromptNameSize];
};

struct ReplaceCase {
  const char *name;
  ReplaceAnswer policy;
  // The name the policy gives for Rename; null makes a Rename answer that carries no name.
  const char *renameTo;
  char answer;  // '?' : left as it was
  bool overwriteAll, skipAll;
  int cancelState;
  // Whether the file is writable after the answer, that is, whether its read-only attribute was
  // cleared.
  bool attributesCleared;
};

class ReplaceAnswers : public PromptTest, public ::testing::WithParamInterface<ReplaceCase> {};

// Each answer comes from exactly one prompt, which receives the path, size and DOS time unchanged.
// Only the answer, the two flags, cancelState and the file's mode differ between cases.
TEST_P(ReplaceAnswers, EachButtonGivesItsAnswerAndRunState) {
  const ReplaceCase &c = GetParam();
  std::string path = ReadOnlyFile("existing.txt");
  SetReplacePolicy(c.policy, c.renameTo);
  EXPECT_EQ(Ask(path), c.answer);
  EXPECT_EQ(installerState.overwriteAll, c.overwriteAll);
  EXPECT_EQ(installerState.skipAll, c.skipAll);
  EXPECT_EQ(installerState.cancelState, c.cancelState);
  EXPECT_EQ(Writable(path), c.attributesCleared) << "only Yes clears read-only";
  EXPECT_EQ(HeadlessPromptsAsked().replacePrompts, 1);
  EXPECT_EQ(HeadlessPromptsAsked().lastReplaceName, path);
  EXPECT_EQ(HeadlessPromptsAsked().lastReplaceSize, 1234u);
  EXPECT_EQ(HeadlessPromptsAsked().lastReplaceDosTime, 0x5A6B7C8Du);
  if (c.answer == kReplaceRename)
    EXPECT_STREQ(buffer, c.renameTo);
  else
    EXPECT_EQ(buffer, path) << "the name changes only for Rename";
}

// The lambda names each instance after the case's name field. RenameToItself differs from
// existing.txt only in letter case and is still refused, so the name comparison ignores case. In
// this table only Cancel sets cancelState, and an unavailable prompt leaves the answer at its
// start value.
INSTANTIATE_TEST_SUITE_P(
    Policy, ReplaceAnswers,
    ::testing::Values(
        ReplaceCase{"Yes", ReplaceAnswer::kYes, nullptr, 'Y', false, false, 0, true},
        ReplaceCase{"No", ReplaceAnswer::kNo, nullptr, 'N', false, false, 0, false},
        ReplaceCase{"YesToAll", ReplaceAnswer::kYesToAll, nullptr, 'Y', true, false, 0, true},
        ReplaceCase{"NoToAll", ReplaceAnswer::kNoToAll, nullptr, 'N', false, true, 0, false},
        ReplaceCase{"Rename", ReplaceAnswer::kRename, "new.txt", 'R', false, false, 0, false},
        ReplaceCase{"RenameWithFolder", ReplaceAnswer::kRename, "other\\new.txt", 'R', false,
                    false, 0, false},
        ReplaceCase{"Cancel", ReplaceAnswer::kCancel, nullptr, 'C', false, false, 1, false},
        ReplaceCase{"Unavailable", ReplaceAnswer::kUnavailable, nullptr, '?', false, false, 0,
                    false},
        // A standing rename to the very name asked about would be asked again for ever.
        ReplaceCase{"RenameToItself", ReplaceAnswer::kRename, "EXISTING.TXT", '?', false,
                    false, 0, false},
        ReplaceCase{"RenameWithoutName", ReplaceAnswer::kRename, nullptr, '?', false, false, 0,
                    false}),
    [](const ::testing::TestParamInfo<ReplaceCase> &info) { return info.param.name; });

// After YesToAll, overwriteAll answers later files with 'Y' without a prompt, even though the
// standing policy is now Cancel, and it clears their read-only attribute too. skipAll likewise
// answers 'N' and leaves the file read-only. The final call has both flags set.
TEST_F(PromptTest, AnswersToAllHoldWithoutAPrompt) {
  std::string first = ReadOnlyFile("first.txt");
  std::string second = ReadOnlyFile("second.txt");
  SetReplacePolicy(ReplaceAnswer::kYesToAll);
  EXPECT_EQ(Ask(first), 'Y');
  SetReplacePolicy(ReplaceAnswer::kCancel);
  EXPECT_EQ(Ask(second), 'Y');
  EXPECT_TRUE(Writable(second)) << "later files are replaced with their attributes cleared";
  EXPECT_EQ(HeadlessPromptsAsked().replacePrompts, 1);

  installerState.overwriteAll = false;
  installerState.skipAll = true;
  chmod(second.c_str(), 0444);
  EXPECT_EQ(Ask(second), 'N');
  EXPECT_FALSE(Writable(second));
  EXPECT_EQ(HeadlessPromptsAsked().replacePrompts, 1);

  installerState.overwriteAll = true;  // tested first
  EXPECT_EQ(Ask(second), 'Y');
}

// Queued answers are used before the standing policy. A Rename without a name counts as a
// cancelled rename dialog: the replace question is asked again, which is why both counters reach
// 2, and the run is not cancelled.
TEST_F(PromptTest, CancelledRenameAsksTheReplaceQuestionAgain) {
  std::string path = ReadOnlyFile("again.txt");
  ASSERT_TRUE(QueueReplaceAnswer(ReplaceAnswer::kRename, nullptr));
  ASSERT_TRUE(QueueReplaceAnswer(ReplaceAnswer::kRename, "second-try.txt"));
  SetReplacePolicy(ReplaceAnswer::kCancel);
  EXPECT_EQ(Ask(path), 'R');
  EXPECT_STREQ(buffer, "second-try.txt");
  EXPECT_EQ(HeadlessPromptsAsked().replacePrompts, 2);
  EXPECT_EQ(HeadlessPromptsAsked().renamePrompts, 2);
  EXPECT_EQ(installerState.cancelState, 0);
  // The queue is used up: the standing answer comes next.
  EXPECT_EQ(Ask(path), 'C');
}

// A 200-character rename is cut to kMaxRenameLength characters rather than rejected.
TEST_F(PromptTest, RenamedNameIsCutLikeTheRenameDialog) {
  std::string path = ReadOnlyFile("long.txt");
  std::string longName(200, 'n');
  SetReplacePolicy(ReplaceAnswer::kRename, longName.c_str());
  EXPECT_EQ(Ask(path), 'R');
  EXPECT_EQ(strlen(buffer), kMaxRenameLength);
}

TEST_F(PromptTest, QueueHoldsSixteenAnswers) {
  // The queue takes 16 answers, and the 17th is refused with false.
  for (int i = 0; i < 16; i++)
    EXPECT_TRUE(QueueReplaceAnswer(ReplaceAnswer::kNo));
  EXPECT_FALSE(QueueReplaceAnswer(ReplaceAnswer::kNo));
}

TEST_F(PromptTest, DefaultsReadNothingAndKeepFiles) {
  // After the reset nothing is read. The replace question keeps the file ('N'), the password comes
  // back empty with false, and the next volume is declined with 0, none of them cancelling the
  // run.
  std::string path = ReadOnlyFile("kept.txt");
  EXPECT_EQ(Ask(path), 'N');
  char password[kPasswordSize] = "junk";
  EXPECT_FALSE(AskPassword("secret.bin", password));
  EXPECT_STREQ(password, "");
  char volume[kPromptNameSize] = "vol.part2.zox";
  EXPECT_EQ(AskNextVolume(volume), 0);
  EXPECT_EQ(installerState.cancelState, 0);
}

// ---- password ----

TEST_F(PromptTest, PasswordIsAskedOnceThenKept) {
  // Once a password has been given, it is returned for later files without a prompt, so the Cancel
  // policy set afterwards is never consulted and the prompt count stays 1.
  SetPasswordPolicy(PasswordAnswer::kGiven, "s3cret");
  char password[kPasswordSize];
  EXPECT_TRUE(AskPassword("a.bin", password));
  EXPECT_STREQ(password, "s3cret");
  SetPasswordPolicy(PasswordAnswer::kCancel);
  EXPECT_TRUE(AskPassword("b.bin", password));
  EXPECT_STREQ(password, "s3cret");
  EXPECT_EQ(HeadlessPromptsAsked().passwordPrompts, 1);
  EXPECT_STREQ(HeadlessPromptsAsked().lastPasswordFile, "a.bin");
  EXPECT_EQ(installerState.cancelState, 0);
}

struct PasswordCase {
  const char *name;
  PasswordAnswer policy;
  bool result;
  int cancelState;
};

class PasswordAnswers : public PromptTest, public ::testing::WithParamInterface<PasswordCase> {};

// No password (OK on an empty field) and a prompt that cannot be shown give false
// without cancelling, and the next file asks again; Cancel stops the run.
TEST_P(PasswordAnswers, WithoutPasswordTheNextFileAsksAgain) {
  // The buffer starts as "junk", so the empty result shows the password is cleared on each of
  // these outcomes. Even after Cancel, the second file is prompted for, as the count of 2 shows.
  const PasswordCase &c = GetParam();
  SetPasswordPolicy(c.policy);
  char password[kPasswordSize] = "junk";
  EXPECT_EQ(AskPassword("a.bin", password), c.result);
  EXPECT_STREQ(password, "");
  EXPECT_EQ(installerState.cancelState, c.cancelState);
  EXPECT_FALSE(AskPassword("b.bin", password));
  EXPECT_EQ(HeadlessPromptsAsked().passwordPrompts, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Policy, PasswordAnswers,
    ::testing::Values(PasswordCase{"None", PasswordAnswer::kNone, false, 0},
                      PasswordCase{"Cancel", PasswordAnswer::kCancel, false, 1},
                      PasswordCase{"Unavailable", PasswordAnswer::kUnavailable, false, 0}),
    [](const ::testing::TestParamInfo<PasswordCase> &info) { return info.param.name; });

TEST_F(PromptTest, LongPasswordKeeps127Characters) {
  // A 300-character answer keeps kPasswordSize - 1 characters; the last byte holds the terminator.
  std::string longPassword(300, 'p');
  SetPasswordPolicy(PasswordAnswer::kGiven, longPassword.c_str());
  char password[kPasswordSize];
  EXPECT_TRUE(AskPassword("a.bin", password));
  EXPECT_EQ(strlen(password), kPasswordSize - 1);
}

// ---- next volume ----

TEST_F(PromptTest, NextVolumeAnswers) {
  // Accept with a name replaces the buffer, and lastVolumeName records the name that was asked
  // about; Accept without a name keeps the buffer. A second ask for a name just accepted gives 0
  // but still counts as a prompt, so the six calls give the total of 6.
  char volume[kPromptNameSize] = "vol.part2.zox";
  SetNextVolumePolicy(NextVolumeAnswer::kAccept, "elsewhere/vol.part2.zox");
  EXPECT_EQ(AskNextVolume(volume), 1);
  EXPECT_STREQ(volume, "elsewhere/vol.part2.zox");
  EXPECT_STREQ(HeadlessPromptsAsked().lastVolumeName, "vol.part2.zox");
  // Asked again for the name just accepted: it did not appear, so the answer is no.
  EXPECT_EQ(AskNextVolume(volume), 0);

  SetNextVolumePolicy(NextVolumeAnswer::kAccept);
  strcpy(volume, "vol.part3.zox");
  EXPECT_EQ(AskNextVolume(volume), 1);
  EXPECT_STREQ(volume, "vol.part3.zox");
  EXPECT_EQ(AskNextVolume(volume), 0);

  SetNextVolumePolicy(NextVolumeAnswer::kUnavailable);
  EXPECT_EQ(AskNextVolume(volume), 0) << "a prompt that cannot be shown is a Cancel";
  SetNextVolumePolicy(NextVolumeAnswer::kGiveUp);
  EXPECT_EQ(AskNextVolume(volume), 0);
  EXPECT_EQ(HeadlessPromptsAsked().nextVolumePrompts, 6);
  EXPECT_EQ(installerState.cancelState, 0) << "the caller decides what giving up means";
}

// ---- terminal ----

// Feeds text as the terminal's input and collects what the questions write.
class TerminalTest : public PromptTest {
 protected:
  // Each call makes fresh temporary streams. The input is rewound so the questions read the text
  // from its start, and both streams are handed to SetPromptTerminal.
  void Type(const char *text) {
    input = tmpfile();
    output = tmpfile();
    fputs(text, input);
    rewind(input);
    SetPromptTerminal(input, output);
  }
  // Flushes pending writes and rewinds, so every character the questions wrote is read back.
  std::string Written() {
    fflush(output);
    rewind(output);
    std::string text;
    int c;
    while ((c = fgetc(output)) != EOF)
      text += static_cast<char>(c);
    return text;
  }
  void TearDown() override {
    // The terminal is detached before its streams are closed, so no prompt is left holding a
    // closed FILE; the base TearDown then removes the files and resets the policies.
    SetPromptTerminal(nullptr, nullptr);
    if (input != nullptr)
      fclose(input);
    if (output != nullptr)
      fclose(output);
    PromptTest::TearDown();
  }
  FILE *input = nullptr;
  FILE *output = nullptr;
};

struct TerminalReplaceCase {
  const char *name;
  const char *typed;
  char answer;
  const char *newName;  // the buffer afterwards; null: unchanged
  // How many replace questions the headless side counted; returning to the replace question after
  // an empty rename makes 2.
  int replacePrompts;
};

class TerminalReplace : public TerminalTest,
                        public ::testing::WithParamInterface<TerminalReplaceCase> {};

// Besides the answer, the text written must name the file and both sizes: the existing file's
// three bytes, and the new size 1234 grouped with a comma.
TEST_P(TerminalReplace, LettersPickTheButtons) {
  const TerminalReplaceCase &c = GetParam();
  std::string path = ReadOnlyFile("asked.txt");
  SetReplacePolicy(ReplaceAnswer::kAskTerminal);
  Type(c.typed);
  EXPECT_EQ(Ask(path), c.answer);
  EXPECT_EQ(std::string(buffer), c.newName != nullptr ? c.newName : path);
  EXPECT_EQ(HeadlessPromptsAsked().replacePrompts, c.replacePrompts);
  std::string written = Written();
  EXPECT_NE(written.find(path), std::string::npos) << written;
  EXPECT_NE(written.find("3 bytes"), std::string::npos) << "the existing file's size";
  EXPECT_NE(written.find("1,234 bytes"), std::string::npos) << "the new file's size";
}

// Lines that name no button, such as "x" and the empty line, are read past within the same prompt
// until "all" gives 'Y'. An empty rename name returns to the replace question, which counts as a
// second prompt. A CR before the LF is ignored, and end of input leaves the answer at '?'.
INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalReplace,
    ::testing::Values(
        TerminalReplaceCase{"Yes", "y\n", 'Y', nullptr, 1},
        TerminalReplaceCase{"NoWithCrLf", "N\r\n", 'N', nullptr, 1},
        TerminalReplaceCase{"UnknownKeyAsksAgain", "x\n\nall\n", 'Y', nullptr, 1},
        TerminalReplaceCase{"Rename", "r\nfresh.txt\n", 'R', "fresh.txt", 1},
        TerminalReplaceCase{"EmptyRenameAsksAgain", "r\n\nn\n", 'N', nullptr, 2},
        TerminalReplaceCase{"Cancel", "c\n", 'C', nullptr, 1},
        TerminalReplaceCase{"EndOfInputIsNoPrompt", "", '?', nullptr, 1}),
    [](const ::testing::TestParamInfo<TerminalReplaceCase> &info) { return info.param.name; });

TEST_F(TerminalTest, PasswordFromTheTerminal) {
  // The whole line, inner blank included, becomes the password with its line break removed, and
  // the prompt text names the file.
  SetPasswordPolicy(PasswordAnswer::kAskTerminal);
  Type("pass word\n");
  char password[kPasswordSize];
  EXPECT_TRUE(AskPassword("locked.bin", password));
  EXPECT_STREQ(password, "pass word");
  EXPECT_NE(Written().find("locked.bin"), std::string::npos);
}

TEST_F(TerminalTest, PasswordAtEndOfInputIsNoPassword) {
  // End of input gives no password and, unlike Cancel, does not cancel the run.
  SetPasswordPolicy(PasswordAnswer::kAskTerminal);
  Type("");
  char password[kPasswordSize];
  EXPECT_FALSE(AskPassword("locked.bin", password));
  EXPECT_EQ(installerState.cancelState, 0);
}

TEST_F(TerminalTest, NextVolumeLines) {
  // Three lines answer three asks: an empty line retries the same name, a name replaces the
  // buffer, and "q" gives up. The fourth ask meets end of input and also gives 0.
  SetNextVolumePolicy(NextVolumeAnswer::kAskTerminal);
  Type("\nother.zox\nq\n");
  char volume[kPromptNameSize] = "vol.part2.zox";
  EXPECT_EQ(AskNextVolume(volume), 1) << "Enter: try again";
  EXPECT_STREQ(volume, "vol.part2.zox");
  EXPECT_EQ(AskNextVolume(volume), 1);
  EXPECT_STREQ(volume, "other.zox");
  EXPECT_EQ(AskNextVolume(volume), 0) << "q";
  EXPECT_EQ(AskNextVolume(volume), 0) << "end of input";
}

// ---- progress and numbers ----

struct PercentCase {
  uint32 done, total;
  int percent;
};

class PercentOfTable : public ::testing::TestWithParam<PercentCase> {};

TEST_P(PercentOfTable, ScalesLargeCountsAndClamps) {
  EXPECT_EQ(PercentOf(GetParam().done, GetParam().total), GetParam().percent);
}

// The first cited case shows a shift of 8 bits: 2,000,000 >> 8 = 7,812 and 4,000,000 >> 8 =
// 15,625. Likewise 4,000,000,000 of 4,294,967,295 becomes 15,625,000 of 16,777,215, which is 93.
// With 1,000,001 of 255 the total shifts to 0 and the result is 0, not the clamped 100. Small
// counts such as 1 of 3 are not shifted, and 0 of 0 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PercentOfTable,
    ::testing::Values(PercentCase{0, 0, 0}, PercentCase{5, 3, 100}, PercentCase{1, 3, 33},
                      // Both counts are shifted first: 7812 of 15625, the remainder
                      // dropped, is 49, not the 50 of the unshifted counts.
                      PercentCase{2000000, 4000000, 49}, PercentCase{1000000, 2000000, 50},
                      // Without the shift, done * 100 would overflow 32 bits.
                      PercentCase{4000000000u, 4294967295u, 93},
                      PercentCase{1000001, 255, 0},  // the total shifts to 0
                      PercentCase{1500000, 1000, 100}, PercentCase{0, 7, 0},
                      PercentCase{7, 7, 100}));

struct NumberCase {
  uint32 value;
  const char *text;
};

class FormatNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumberTable, GroupsOfThree) {
  // The largest uint32 formats as "4,294,967,295", 13 characters plus the terminator, which fits
  // in 20 bytes.
  char out[20];
  FormatNumber(GetParam().value, out);
  EXPECT_STREQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatNumberTable,
                         ::testing::Values(NumberCase{0, "0"}, NumberCase{999, "999"},
                                           NumberCase{1000, "1,000"},
                                           NumberCase{1200000, "1,200,000"},
                                           NumberCase{4294967295u, "4,294,967,295"}));

// ---- the log ----

class LogTest : public PromptTest {};

TEST_F(LogTest, LogErrorCountsOnlyWhatIsAnErrorLine) {
  // A null format counts an error line but writes nothing and does not start the log; an empty
  // format does neither. LogLine writes its text unformatted, keeping "%s", while LogMessage and
  // LogError format theirs, and only LogError adds "! " and counts.
  LogError(nullptr);
  EXPECT_EQ(installerState.errorLineCount, 1) << "null: counted, nothing written";
  EXPECT_STREQ(HeadlessLogText(), "");
  EXPECT_FALSE(installerState.logStarted);
  LogError("");
  EXPECT_EQ(installerState.errorLineCount, 1) << "empty: nothing at all";
  LogError("CRC failed in %s", "a.txt");
  EXPECT_EQ(installerState.errorLineCount, 2);
  EXPECT_TRUE(installerState.logStarted);
  LogLine("plain %s line");
  LogMessage("%d files", 3);
  EXPECT_EQ(installerState.errorLineCount, 2);
  EXPECT_STREQ(HeadlessLogText(), "! CRC failed in a.txt\nplain %s line\n3 files\n");
}

TEST_F(LogTest, LogErrorStillWritesAfterCancel) {
  // Errors are still logged and counted while cancelState is set, so a failure found after Cancel
  // reaches the count.
  installerState.cancelState = 1;
  LogError("Wrong password for %s", "x");
  EXPECT_EQ(installerState.errorLineCount, 1);
}

TEST_F(LogTest, LongLinesAreCutTo1023Characters) {
  // Text is cut to 1023 characters before the line break; the "! " prefix of an error comes on top
  // of those 1023 rather than out of them.
  std::string text(3000, 'x');
  LogMessage("%s", text.c_str());
  LogError("%s", text.c_str());
  std::string log = HeadlessLogText();
  EXPECT_EQ(log, std::string(1023, 'x') + "\n! " + std::string(1023, 'x') + "\n");
}

TEST_F(LogTest, ReportFileProgressLogsAndPumps) {
  // The bool picks "Skipping" over "Extracting", and each report pumps once. A cancel set during
  // the pump makes the report return false. SetProgress pumps too, taking the count from 3 to 4.
  EXPECT_TRUE(ReportFileProgress("dir\\a.txt", false));
  EXPECT_TRUE(ReportFileProgress("b.txt", true));
  EXPECT_STREQ(HeadlessLogText(), "Extracting dir\\a.txt\nSkipping b.txt\n");
  EXPECT_EQ(headlessUi.pumpCount, 2);
  headlessUi.pumpHook = [] { installerState.cancelState = 1; };
  EXPECT_FALSE(ReportFileProgress("c.txt", false)) << "Cancel pressed while pumping";
  SetProgress(100, 50);
  EXPECT_EQ(headlessUi.pumpCount, 4);
}

}  // namespace
