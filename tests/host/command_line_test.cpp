// The program's command line: which tails carry the silent switch, where the tail
// starts, and what is kept of it. A wrong answer here makes an interactive installer
// silent (or the reverse) or passes a broken tail to the Setup program.
#include "run/command_line.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "run/installer_state.h"

namespace {

struct CommandLineCase {
  const char *name;
  const char *commandLine;
  const char *tail;
  bool silent;
};

const CommandLineCase kCases[] = {
    {"NoArguments", "setup.exe", "", false},
    {"QuotedNoArguments", "\"C:\\x\\setup.exe\"", "", false},
    {"MinusS", "setup.exe -s", " -s", true},
    {"SlashS", "setup.exe /s", " /s", true},
    {"SlashCapitalS", "setup.exe /S", " /S", true},
    {"SecondWord", "setup.exe /x -s", " /x -s", true},
    {"SlashGluedToName", "setup.exe/s", "/s", true},
    {"QuotedNameThenSwitch", "\"C:\\a b\\setup.exe\" -s rest", " -s rest", true},
    {"SwitchWithMoreLetters", "setup.exe -sx", " -sx", false},
    {"MinusGluedToWord", "setup.exe x-s", " x-s", false},
    {"SwitchInsideQuotes", "setup.exe \"-s\"", " \"-s\"", false},
    {"SwitchAfterQuotedText", "setup.exe \"a b\" /s", " \"a b\" /s", true},
    {"SlashInsideWord", "setup.exe a/s", " a/s", true},
    {"OnlyBlanks", "setup.exe    ", "", false},
    {"QuotedNameNotClosed", "\"C:\\x\\setup.exe -s", "", false},
    {"UnquotedPathWithBlank", "C:\\Program Files\\x\\prog.exe -s", " Files\\x\\prog.exe -s", true},
    {"SwitchInPathAfterBlank", "C:\\Program Files\\x\\prog.exe", " Files\\x\\prog.exe", false},
};

class ParseCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {
 protected:
  void SetUp() override { memset(&installerState, 0, sizeof(installerState)); }
};

TEST_P(ParseCommandLineTest, TailAndSilentSwitch) {
  const CommandLineCase &c = GetParam();
  ParseCommandLine(c.commandLine);
  EXPECT_STREQ(installerState.commandLineTail, c.tail);
  EXPECT_EQ(installerState.silentMode, c.silent ? 1 : 0);
  EXPECT_EQ(installerState.silentFromCommandLine, c.silent);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandLineCase> &info) {
                           return std::string(info.param.name);
                         });

// The tail is cut at 1023 characters; a switch beyond the cut is not seen.
TEST(ParseCommandLineLimits, LongTailIsCutAndLosesSwitchBeyondTheCut) {
  memset(&installerState, 0, sizeof(installerState));
  std::string line = "setup.exe " + std::string(1100, 'a') + " -s";
  ParseCommandLine(line.c_str());
  EXPECT_EQ(strlen(installerState.commandLineTail), 1023u);
  EXPECT_EQ(std::string(installerState.commandLineTail), line.substr(9, 1023));
  EXPECT_EQ(installerState.silentMode, 0);
}

// A switch in the last characters kept is read without looking past the terminator.
TEST(ParseCommandLineLimits, SwitchAtTheEndOfACutTail) {
  memset(&installerState, 0, sizeof(installerState));
  std::string line = "setup.exe " + std::string(1019, 'a') + " -s" + std::string(50, 'b');
  ParseCommandLine(line.c_str());
  EXPECT_EQ(strlen(installerState.commandLineTail), 1023u);
  EXPECT_EQ(installerState.silentMode, 1);
}

}  // namespace
