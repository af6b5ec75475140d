// The installer actions on the host backend: destinations and their memory, the
// temporary folder, programs, Delete and the splitting of shortcut targets. Each case
// works in a fresh folder of its own that is the current directory.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/path_names.h"
#include "run/installer_state.h"
#include "script/installer_actions.h"
#include "script/script_parser.h"
#include "script/script_system.h"
#include "script_fixture.h"
#include "ui/headless/script_window.h"

namespace fs = std::filesystem;

namespace {

using script_test::FakeDialog;

// Binary mode writes the text byte for byte; the default "x" gives a non-empty file for cases
// where only existence matters.
void WriteFile(const fs::path &path, const std::string &text = "x") {
  std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file into a string; a missing file reads as an empty string.
std::string ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An environment variable set for one case.
class ScopedEnv {
 public:
  // The old value is copied into a string because the pointer getenv returns need not survive
  // setenv. A null value unsets the variable for the case. Only the pointer to name is kept, so
  // the name must outlive the object, as string literals do.
  ScopedEnv(const char *name, const char *value) : name_(name) {
    const char *old = getenv(name);
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // Puts back the old value, or unsets the variable if it was unset before.
    if (hadOld_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char *name_;
  bool hadOld_;
  std::string old_;
};

class ActionsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The root folder is named after the process id and the test name, so runs and cases do not
    // share it; remove_all clears anything left from an earlier run. The current directory becomes
    // dest because the actions resolve relative names against it.
    oldDir = fs::current_path();
    root = fs::path(::testing::TempDir()) /
           ("zox_script_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "dest");
    fs::current_path(root / "dest");
  }
  void TearDown() override {
    // RemoveTempFolder runs first, for the TempMode cases. The old directory is restored before
    // root is removed, since the current directory lies inside root. Owner permissions are added
    // to root before remove_all, and errors go to the error_code instead of being thrown.
    RemoveTempFolder();
    fs::current_path(oldDir);
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
    ScriptTest::TearDown();
  }
  fs::path Dest() const { return root / "dest"; }

  fs::path oldDir;
  fs::path root;
};

// ---- Path -------------------------------------------------------------------------

struct PathCase {
  const char *value;
  const char *programFiles;  // null: not set
  // The destination that ComputeDestination is expected to produce.
  const char *destination;
};

class PathForms : public ::testing::TestWithParam<PathCase> {};

// ProgramFilesDir decides where a relative value lands.
TEST_P(PathForms, GiveTheDestination) {
  ScopedEnv env("ProgramFilesDir", GetParam().programFiles);
  char destination[kNameBufferSize];
  ComputeDestination(GetParam().value, destination);
  EXPECT_STREQ(destination, GetParam().destination) << GetParam().value;
}

// A relative name is joined to ProgramFilesDir with one backslash, and a trailing backslash is not
// doubled; an unset or empty ProgramFilesDir leaves the name as it is. A ".\\" prefix is dropped,
// and a drive, UNC or root-relative path is kept. Surrounding quotes are removed, and an empty
// value gives the folder followed by a backslash.
INSTANTIATE_TEST_SUITE_P(
    Values, PathForms,
    ::testing::Values(PathCase{"Tool", "C:\\Program Files", "C:\\Program Files\\Tool"},
                      PathCase{"Tool", "C:\\PF\\", "C:\\PF\\Tool"},
                      PathCase{"Tool", nullptr, "Tool"}, PathCase{"Tool", "", "Tool"},
                      PathCase{".\\Tool", "C:\\PF", "Tool"},
                      PathCase{"\"D:\\Tool\"", "C:\\PF", "D:\\Tool"},
                      PathCase{"\\\\server\\share\\x", "C:\\PF", "\\\\server\\share\\x"},
                      PathCase{"\\Tool", "C:\\PF", "\\Tool"},
                      PathCase{"\"My Tool\"", "C:\\PF", "C:\\PF\\My Tool"},
                      // Only a quote that is the last character goes.
                      PathCase{"a\"b\"c", "C:\\PF", "C:\\PF\\a\"b\"c"},
                      PathCase{"", "C:\\PF", "C:\\PF\\"}));

TEST(PathForms, LongValuesAreCutToTheBuffer) {
  // 3000 characters overflow the buffer. The result is cut to kNameBufferSize - 1 characters, and
  // the 'G' fill at index kNameBufferSize shows that nothing was written past the terminator.
  ScopedEnv env("ProgramFilesDir", "C:\\PF");
  std::string value(3000, 'v');
  char destination[kNameBufferSize + 16];
  memset(destination, 'G', sizeof(destination));
  ComputeDestination(value.c_str(), destination);
  EXPECT_EQ(strlen(destination), kNameBufferSize - 1);
  EXPECT_EQ(destination[kNameBufferSize], 'G');
}

TEST(SavedPathValueName, ReplacesSeparatorsAndColons) {
  // Each '\\', '/' and ':' becomes '%', so "C:\\" turns into "%%": one for the colon and one for
  // the backslash.
  char name[kNameBufferSize];
  SavedPathValueName("C:\\Program Files\\Tool", name);
  EXPECT_STREQ(name, "C%%Program Files%Tool");
  SavedPathValueName("a/b:c", name);
  EXPECT_STREQ(name, "a%b%c");
}

TEST_F(ActionsTest, PathFillsTheFieldAndItsList) {
  // The last Path line sets the field and scriptDestination, while each Path line adds its
  // destination to the choice list in script order.
  ScopedEnv env("ProgramFilesDir", "C:\\PF");
  RunPass("Path=First\nPath=Second\n", PhaseDialog);
  EXPECT_STREQ(installerState.scriptDestination, "C:\\PF\\Second");
  EXPECT_STREQ(headlessScriptWindow.destination, "C:\\PF\\Second");
  ASSERT_EQ(headlessScriptWindow.choiceCount, 2);
  EXPECT_STREQ(headlessScriptWindow.choices[0], "C:\\PF\\First");
  EXPECT_STREQ(headlessScriptWindow.choices[1], "C:\\PF\\Second");
}

TEST_F(ActionsTest, SavePathRemembersTheChoiceUnderTheScriptsName) {
  ScopedEnv env("ProgramFilesDir", "C:\\PF");
  // The value name is SavedPathValueName of "C:\\PF\\Tool", the script's destination; deleting it
  // first keeps a value left by another run from changing the result.
  const char *valueName = "C%%PF%Tool";
  script_system::DeleteSavedDestination(valueName);

  // Without SavePath nothing is stored or read.
  RunPass("Path=Tool", PhaseDialog);
  // Without SavePath, SaveDestination stores nothing, so the read below fails.
  SaveDestination("E:\\Other");
  char data[kNameBufferSize];
  EXPECT_FALSE(script_system::ReadSavedDestination(valueName, data, sizeof(data)));

  // First run: the script's destination, and the choice stored under its name.
  script_test::ClearInstallerState();
  // SavePath is read in the options pass, so the dialog pass is then run separately on the same
  // script text; ClearInstallerState makes each run start as a fresh installer.
  RunPass("Path=Tool\nSavePath", PhaseOptions);
  ExecuteScript(FakeDialog(), installerState.scriptText, PhaseDialog);
  EXPECT_STREQ(headlessScriptWindow.destination, "C:\\PF\\Tool");
  SaveDestination("E:\\Other");
  ASSERT_TRUE(script_system::ReadSavedDestination(valueName, data, sizeof(data)));
  EXPECT_STREQ(data, "E:\\Other");

  // Second run: the field shows the choice, the list holds both.
  script_test::ClearInstallerState();
  RunPass("SavePath\nPath=Tool", PhaseOptions);
  ExecuteScript(FakeDialog(), installerState.scriptText, PhaseDialog);
  // The saved choice fills the field, while scriptDestination keeps the script's own value. The
  // list holds the script's value first and the saved one after it. SavePath works before Path
  // here, as it did after Path in the first run.
  EXPECT_STREQ(headlessScriptWindow.destination, "E:\\Other");
  EXPECT_STREQ(installerState.scriptDestination, "C:\\PF\\Tool");
  ASSERT_EQ(headlessScriptWindow.choiceCount, 2);
  EXPECT_STREQ(headlessScriptWindow.choices[0], "C:\\PF\\Tool");
  EXPECT_STREQ(headlessScriptWindow.choices[1], "E:\\Other");
  // Removed again, so no stored value outlives the test.
  script_system::DeleteSavedDestination(valueName);
}

// ---- TempMode ---------------------------------------------------------------------

struct QuestionCase {
  const char *line;
  const char *question;
  const char *title;
};

class TempModeQuestions : public ActionsTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(TempModeQuestions, AskQuestionAndTitle) {
  // TMPDIR points at the test's root, so the temporary folder is made there; with answerYes the
  // question is asked once and accepted.
  ScopedEnv env("TMPDIR", root.c_str());
  headlessScriptWindow.answerYes = true;
  RunPass(GetParam().line, PhaseTempFolder);
  EXPECT_EQ(headlessScriptWindow.questions, 1);
  EXPECT_STREQ(headlessScriptWindow.lastQuestion, GetParam().question);
  EXPECT_STREQ(headlessScriptWindow.lastTitle, GetParam().title);
}

// "@" separates the question from the title, and so does ",". A literal backslash-n in the script
// becomes a line break, no separator leaves the title empty, and quotes let a comma stand inside
// the question.
INSTANTIATE_TEST_SUITE_P(
    Forms, TempModeQuestions,
    ::testing::Values(QuestionCase{"TempMode=Install now?@Tool Setup", "Install now?", "Tool Setup"},
                      QuestionCase{"TempMode=Line one\\nLine two,Tool", "Line one\nLine two", "Tool"},
                      QuestionCase{"TempMode=Only a question", "Only a question", ""},
                      // With a ',' the '@' is text.
                      QuestionCase{"TempMode=a@b,c", "a@b", "c"},
                      QuestionCase{"TempMode=\"Go, now?\",T", "Go, now?", "T"}));

TEST_F(ActionsTest, TempModeMakesANewFolderAndRemovesOnlyIt) {
  ScopedEnv env("TMPDIR", root.c_str());
  // Names taken already, by a file and by someone else's folder, are never reused.
  WriteFile(root / "ZoxSFX0");
  // ZoxSFX0 is taken by a file and ZoxSFX1 by a folder with content, so the first free number, 2,
  // is used.
  fs::create_directory(root / "ZoxSFX1");
  WriteFile(root / "ZoxSFX1" / "theirs.txt");
  fs::create_directory(root / "outside");
  WriteFile(root / "outside" / "keep.txt");

  headlessScriptWindow.answerYes = true;
  RunPass("TempMode=Go?\nTempMode=Again?", PhaseTempFolder);
  // The folder is joined to TMPDIR with a backslash, even on the host.
  std::string expected = root.string() + "\\ZoxSFX2";
  EXPECT_STREQ(headlessScriptWindow.destination, expected.c_str());
  EXPECT_STREQ(TempFolderPath(), expected.c_str());
  ASSERT_TRUE(fs::is_directory(root / "ZoxSFX2"));
  EXPECT_FALSE(fs::exists(root / "ZoxSFX3")) << "a second TempMode line made a second folder";

  // Installed files, and a link that must not be followed.
  fs::create_directories(root / "ZoxSFX2" / "sub");
  // Removal must succeed with the current directory inside the folder. It must delete the link
  // without following it, leave the other ZoxSFX names alone, and empty TempFolderPath.
  WriteFile(root / "ZoxSFX2" / "sub" / "setup.exe");
  fs::create_directory_symlink(root / "outside", root / "ZoxSFX2" / "link");
  fs::current_path(root / "ZoxSFX2" / "sub");

  RemoveTempFolder();
  EXPECT_FALSE(fs::exists(root / "ZoxSFX2"));
  EXPECT_TRUE(fs::exists(root / "ZoxSFX0"));
  EXPECT_TRUE(fs::exists(root / "ZoxSFX1" / "theirs.txt"));
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
  EXPECT_STREQ(TempFolderPath(), "");
}

TEST_F(ActionsTest, TempModeDeclinedCancelsAndMakesNothing) {
  // Declining the question cancels the run, ends the window with result 1 and makes no folder.
  ScopedEnv env("TMPDIR", root.c_str());
  headlessScriptWindow.answerYes = false;
  RunPass("TempMode=Go?@T\nTitle=after", PhaseTempFolder);
  EXPECT_TRUE(installerState.tempModeDeclined);
  EXPECT_EQ(installerState.cancelState, 1);
  EXPECT_TRUE(headlessScriptWindow.ended);
  EXPECT_EQ(headlessScriptWindow.endResult, 1);
  EXPECT_FALSE(fs::exists(root / "ZoxSFX0"));
  EXPECT_STREQ(TempFolderPath(), "");
}

TEST_F(ActionsTest, TempModeAsksNothingWhenSilentFromTheCommandLine) {
  ScopedEnv env("TMPDIR", root.c_str());
  // When silent from the command line, the question is skipped and the folder is made as if Yes
  // had been answered.
  installerState.silentFromCommandLine = true;
  installerState.silentMode = 1;
  RunPass("TempMode=Go?@T", PhaseTempFolder);
  EXPECT_EQ(headlessScriptWindow.questions, 0);
  EXPECT_TRUE(fs::is_directory(root / "ZoxSFX0"));
  EXPECT_FALSE(installerState.tempModeDeclined);
}

TEST_F(ActionsTest, TempModeWithoutATemporaryFolderCancels) {
  // TMPDIR names a folder that does not exist, so no temporary folder can be made; the run is
  // cancelled and the destination is left empty.
  ScopedEnv env("TMPDIR", (root / "missing").c_str());
  RunPass("TempMode", PhaseTempFolder);
  EXPECT_EQ(installerState.cancelState, 1);
  EXPECT_TRUE(headlessScriptWindow.ended);
  EXPECT_STREQ(headlessScriptWindow.destination, "");
}

// ---- Presetup and Setup -----------------------------------------------------------

struct SplitCase {
  const char *command;
  const char *file;
  const char *parameters;
};

class ProgramCommands : public ActionsTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(ProgramCommands, SplitIntoFileAndParameters) {
  // setup.exe exists in the current folder, which the name/switch split checks for.
  WriteFile(Dest() / "setup.exe");
  char command[kScriptLineSize];
  strcpy(command, GetParam().command);
  ProgramCommand program;
  SplitProgramCommand(command, &program);
  EXPECT_STREQ(program.file, GetParam().file) << GetParam().command;
  EXPECT_STREQ(program.parameters, GetParam().parameters) << GetParam().command;
}

// A quoted name ends at its closing quote, and the parameters keep their leading blank; an
// unquoted name ends at the first blank, which is dropped. An unclosed quote takes the rest as the
// file. "a\"b c\"d e" gives the file a"b c and the parameters d e. "tools/setup.exe" is not split
// at the "/", because neither "tools" nor "tools.exe" exists.
INSTANTIATE_TEST_SUITE_P(
    Forms, ProgramCommands,
    ::testing::Values(
        SplitCase{"\"C:\\Program Files\\Tool\\setup.exe\" /s", "C:\\Program Files\\Tool\\setup.exe", " /s"},
        SplitCase{"setup.exe -q", "setup.exe", "-q"}, SplitCase{"setup.exe", "setup.exe", ""},
        SplitCase{"\"C:\\a b\\x.exe\"", "C:\\a b\\x.exe", ""},
        SplitCase{"\"no closing quote", "no closing quote", ""},
        SplitCase{"a\"b c\"d e", "a\"b c", "d e"}, SplitCase{"\"\"", "", ""},
        // name/switch is split only where the name exists, as it is or with ".exe".
        SplitCase{"setup.exe/s", "setup.exe", "/s"}, SplitCase{"setup/s /q", "setup", "/s /q"},
        SplitCase{"tools/setup.exe", "tools/setup.exe", ""},
        SplitCase{"tools/setup.exe -x", "tools/setup.exe", "-x"}));

class RunProgramTest : public ActionsTest {
 protected:
  // A program that writes its arguments into out.txt of the current directory.
  void MakeTool(const fs::path &path, const std::string &output = "out.txt") {
    // The script echoes its arguments into the output file, resolved against the current
    // directory; owner_all sets the execute bit so the script can run.
    WriteFile(path, "#!/bin/sh\necho \"$@\" > " + output + "\n");
    fs::permissions(path, fs::perms::owner_all);
  }
  void Run(const std::string &value, bool presetup) {
    // ASSERT_LT guards the strcpy into the fixed buffer; a failing ASSERT returns only from Run,
    // not from the test.
    char command[kScriptLineSize];
    ASSERT_LT(value.size(), sizeof(command));
    strcpy(command, value.c_str());
    RunProgram(command, presetup);
  }
};

TEST_F(RunProgramTest, PresetupIsWaitedForAndGetsTheCommandLineTail) {
  // The tail " /x" is appended after the command's own parameters. The dialog is hidden once and
  // shown once around the program that is waited for.
  MakeTool(Dest() / "tool.sh");
  strcpy(installerState.commandLineTail, " /x");
  installerState.dialogWindow = FakeDialog();
  Run("tool.sh /s", true);
  EXPECT_EQ(ReadFile(Dest() / "out.txt"), "/s /x\n");
  EXPECT_EQ(headlessScriptWindow.hideCount, 1);
  EXPECT_EQ(headlessScriptWindow.showCount, 1);
}

TEST_F(RunProgramTest, TailWithoutLeadingBlankGetsOne) {
  // A tail without a leading blank gets one, so "-y" becomes a separate argument rather than
  // joining the program name.
  MakeTool(Dest() / "tool.exe");
  strcpy(installerState.commandLineTail, "-y");
  installerState.tempMode = true;  // waited for, so the output is there
  Run("tool.exe", false);
  EXPECT_EQ(ReadFile(Dest() / "out.txt"), "-y\n");
}

// The destination "inst dir" has a blank; a program "inst" beside it must not run.
TEST_F(RunProgramTest, BlanksInTheDestinationDoNotChangeTheProgram) {
  // Run from "inst dir", a split at the blank of the full path would reach the decoy "inst" in
  // root, which writes decoy.txt; its absence shows that tool.exe was the program run.
  fs::create_directory(root / "inst dir");
  MakeTool(root / "inst dir" / "tool.exe");
  MakeTool(root / "inst", "\"" + (root / "decoy.txt").string() + "\"");
  fs::current_path(root / "inst dir");
  Run("tool.exe a", true);
  EXPECT_EQ(ReadFile(root / "inst dir" / "out.txt"), "a\n");
  EXPECT_FALSE(fs::exists(root / "decoy.txt"));
}

TEST_F(RunProgramTest, MissingPresetupRunsNothing) {
  // A missing program is not started, so the dialog is never hidden.
  installerState.dialogWindow = FakeDialog();
  Run("missing -x", true);
  EXPECT_EQ(headlessScriptWindow.hideCount, 0);
}

TEST_F(RunProgramTest, CommandTooLongWithTheTailIsNotRun) {
  // The command and the 1,000-character tail together exceed 4,200 characters; nothing at all is
  // run, not even a cut-down command.
  MakeTool(Dest() / "tool.sh");
  std::string tail(1000, 't');
  strcpy(installerState.commandLineTail, tail.c_str());
  Run("tool.sh " + std::string(3200, 'p'), true);
  EXPECT_FALSE(fs::exists(Dest() / "out.txt"));
}

TEST_F(RunProgramTest, SetupAndPresetupRunInTheirPasses) {
  // Two tools with separate output files show which pass ran which line.
  MakeTool(Dest() / "pre.exe", "pre.txt");
  MakeTool(Dest() / "post.exe", "post.txt");
  installerState.tempMode = true;
  const std::string script = "Presetup=pre.exe 1\nSetup=post.exe 2\n";
  RunPass(script, PhasePresetup);
  EXPECT_EQ(ReadFile(Dest() / "pre.txt"), "1\n");
  EXPECT_FALSE(fs::exists(Dest() / "post.txt"));
  ExecuteScript(nullptr, installerState.scriptText, PhaseSetup);
  EXPECT_EQ(ReadFile(Dest() / "post.txt"), "2\n");
}

// Delete, Presetup and Setup act in their own passes only.
TEST_F(RunProgramTest, SystemCommandsWaitForTheirPass) {
  // A single tool writes out.txt for both Presetup and Setup. After the Presetup pass it holds
  // "pre", so no earlier pass, including Delete's, ran a program.
  MakeTool(Dest() / "tool.exe");
  WriteFile(Dest() / "a.tmp");
  RunPass("Delete=a.tmp\nPresetup=tool.exe pre\nSetup=tool.exe post\nShortcut=D,tool.exe", PhaseOptions);
  for (ScriptPhase phase : {PhaseOptions, PhaseDialog, PhaseLicense, PhaseShortcuts}) {
    ExecuteScript(FakeDialog(), installerState.scriptText, phase);
    EXPECT_TRUE(fs::exists(Dest() / "a.tmp")) << phase;
    EXPECT_FALSE(fs::exists(Dest() / "out.txt")) << phase;
  }
  ExecuteScript(FakeDialog(), installerState.scriptText, PhaseDelete);
  EXPECT_FALSE(fs::exists(Dest() / "a.tmp"));
  EXPECT_FALSE(fs::exists(Dest() / "out.txt"));
  ExecuteScript(FakeDialog(), installerState.scriptText, PhasePresetup);
  EXPECT_EQ(ReadFile(Dest() / "out.txt"), "pre\n");
}

// ---- Delete -----------------------------------------------------------------------

TEST_F(ActionsTest, DeleteRemovesMatchingFilesAndFolders) {
  // "*.tmp" also matches b.TMP, so matching ignores case, and the read-only ro.tmp is removed as
  // well. The mask reaches no subfolder, which keeps old/deep/c.tmp, and old\\d.tmp is deleted
  // only by its own path. Naming a folder removes it with its content.
  for (const char *name : {"a.tmp", "b.TMP", "keep.txt", "ro.tmp"}) WriteFile(Dest() / name);
  fs::permissions(Dest() / "ro.tmp", fs::perms::owner_read);
  fs::create_directories(Dest() / "old" / "deep");
  WriteFile(Dest() / "old" / "deep" / "c.tmp");
  WriteFile(Dest() / "old" / "d.tmp");

  RunPass("Delete=*.tmp\nDelete=old\\d.tmp", PhaseDelete);
  EXPECT_FALSE(fs::exists(Dest() / "a.tmp"));
  EXPECT_FALSE(fs::exists(Dest() / "b.TMP"));
  EXPECT_FALSE(fs::exists(Dest() / "ro.tmp"));
  EXPECT_FALSE(fs::exists(Dest() / "old" / "d.tmp"));
  EXPECT_TRUE(fs::exists(Dest() / "keep.txt"));
  EXPECT_TRUE(fs::exists(Dest() / "old" / "deep" / "c.tmp"));

  RunPass("Delete=old", PhaseDelete);
  EXPECT_FALSE(fs::exists(Dest() / "old"));
  EXPECT_TRUE(fs::exists(Dest() / "keep.txt"));
}

TEST_F(ActionsTest, DeleteNeverLeavesTheDestination) {
  WriteFile(root / "outside.txt");
  fs::create_directory(root / "outside");
  WriteFile(root / "outside" / "keep.txt");
  fs::create_directory(Dest() / "sub");
  fs::create_directory_symlink(root / "outside", Dest() / "link");
  std::string absolute = (root / "outside.txt").string();
  // Each value tries to reach outside the destination: "..", ".." with a blank before the
  // separator, "...", an absolute or root-relative path, a drive-relative name, or an empty value.
  // The ASSERT stops at the first one that removes outside.txt.
  for (const std::string &value :
       {std::string("..\\outside.txt"), std::string("../outside.txt"), std::string("sub\\..\\..\\*.txt"),
        std::string(".. \\outside.txt"), std::string("...\\*"), absolute, std::string("\\outside.txt"),
        std::string("C:outside.txt"), std::string("")}) {
    DeleteByMask(value.c_str());
    ASSERT_TRUE(fs::exists(root / "outside.txt")) << value;
  }
  // A link inside is removed as a link; what it points to stays.
  RunPass("Delete=*", PhaseDelete);
  // symlink_status looks at the link itself, so this checks that the link was removed, not its
  // target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dest() / "link")));
  EXPECT_FALSE(fs::exists(Dest() / "sub"));
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
}

// ---- Shortcut ---------------------------------------------------------------------

struct TargetCase {
  const char *target;
  const char *program;
  const char *arguments;
};

class ShortcutTargets : public ActionsTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ShortcutTargets, SplitIntoProgramAndArguments) {
  // These files decide where a target splits: "My Tool" holds app.exe behind a blank, and a file
  // named literally "two.exe -x" exists.
  fs::create_directory(Dest() / "My Tool");
  WriteFile(Dest() / "My Tool" / "app.exe");
  WriteFile(Dest() / "app.exe");
  WriteFile(Dest() / "two.exe");
  WriteFile(Dest() / "two.exe -x");
  char target[kScriptLineSize];
  char arguments[kScriptLineSize];
  strcpy(target, GetParam().target);
  SplitShortcutTarget(target, arguments);
  EXPECT_STREQ(target, GetParam().program) << GetParam().target;
  EXPECT_STREQ(arguments, GetParam().arguments) << GetParam().target;
}

// A quoted program keeps the blanks before its arguments, while an unquoted one drops them. A
// target whose program does not exist stays whole, with no arguments. "My Tool\\app.exe" is found
// although the folder was made with "/".
INSTANTIATE_TEST_SUITE_P(
    Forms, ShortcutTargets,
    ::testing::Values(TargetCase{"\"C:\\a b\\app.exe\"  -x", "C:\\a b\\app.exe", "  -x"},
                      TargetCase{"\"no end", "no end", ""}, TargetCase{"app.exe", "app.exe", ""},
                      TargetCase{"My Tool\\app.exe -x -y", "My Tool\\app.exe", "-x -y"},
                      TargetCase{"app.exe    -x", "app.exe", "-x"},
                      TargetCase{"app.exe/s", "app.exe", "/s"},
                      TargetCase{"missing.exe -x", "missing.exe -x", ""},
                      // The last position before which a file exists wins.
                      TargetCase{"two.exe -x -y", "two.exe -x", "-y"}));

TEST(ShortcutFolderId, ByTheKindLetter) {
  // The first letter picks the folder regardless of case ("programs" and "t"); an unknown letter
  // or an empty value gives the same id as D.
  EXPECT_EQ(ShortcutFolderId("P"), 2);
  EXPECT_EQ(ShortcutFolderId("programs"), 2);
  EXPECT_EQ(ShortcutFolderId("S"), 11);
  EXPECT_EQ(ShortcutFolderId("t"), 7);
  EXPECT_EQ(ShortcutFolderId("D"), 16);
  EXPECT_EQ(ShortcutFolderId("X"), 16);
  EXPECT_EQ(ShortcutFolderId(""), 16);
}

// The host names no special folder: nothing is made, nothing breaks.
TEST_F(ActionsTest, ShortcutWithoutSpecialFolderMakesNothing) {
  WriteFile(Dest() / "app.exe");
  RunPass("Shortcut=P,app.exe,Tool,The tool,Tool", PhaseShortcuts);
  // Only app.exe is left in dest, so no shortcut file was written there.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dest()), fs::directory_iterator()), 1);
}

}  // namespace
