// The installer script parser: lines, parameters, text blocks, and which command each
// pass carries out with what effect on the installer state.
#include <stdlib.h>

#include <string>
#include <vector>

#include "archive_blocks.h"
#include "platform/memory.h"
#include "run/installer_state.h"
#include "script/script_parser.h"
#include "script_fixture.h"
#include "ui/headless/script_window.h"

namespace {

using script_test::FakeDialog;
using script_test::ScriptTest;

// ---- Parameters -------------------------------------------------------------------

struct ParamCase {
  const char *value;
  std::vector<std::string> params;  // the six parameters, missing ones empty
};

// Calls NextParam exactly kScriptParamCount times, feeding each returned position into the next
// call. Once the text runs out, NextParam gets null and writes an empty parameter, so the vector
// always has kScriptParamCount entries and trailing ones are empty.
std::vector<std::string> SplitAll(const char *value) {
  std::vector<std::string> out;
  const char *pos = value;
  // Sized like a script line, the same bound ReadScriptLine uses for a whole name or value.
  char param[kScriptLineSize];
  for (int i = 0; i < kScriptParamCount; i++) {
    pos = NextParam(pos, param);
    out.push_back(param);
  }
  return out;
}

class NextParamSplits : public ::testing::TestWithParam<ParamCase> {};

TEST_P(NextParamSplits, AsTheQuoteAndCommaRulesSay) {
  std::vector<std::string> expected = GetParam().params;
  // Pads the expectation with empty strings up to kScriptParamCount, so each case lists only the
  // parameters it actually has.
  expected.resize(kScriptParamCount);
  EXPECT_EQ(SplitAll(GetParam().value), expected) << GetParam().value;
}

// Worked example from the first case: the blank after the first comma is skipped, the quotes are
// dropped, and the blank between the closing quote and the comma stays, so the second parameter is
// the path followed by a blank.
INSTANTIATE_TEST_SUITE_P(
    Values, NextParamSplits,
    ::testing::Values(
        ParamCase{"D, \"C:\\My Dir\\a.exe\" ,x", {"D", "C:\\My Dir\\a.exe ", "x"}},
        ParamCase{"a\"b\"c,d", {"abc", "d"}},
        // A quote without a partner after it is an ordinary character.
        ParamCase{"a\"bc,d", {"a\"bc", "d"}},
        ParamCase{"x,\"\",y", {"x", "", "y"}},
        ParamCase{"say \"\"hi\"\"", {"say \"hi\""}},
        // An empty quoted parameter at the end, and a quoted comma.
        ParamCase{"\"\"", {""}},
        ParamCase{"\"a,b\",c", {"a,b", "c"}},
        // Blanks and tabs after a comma are skipped, those before it and at the start kept.
        ParamCase{" a ,\t b", {" a ", "b"}},
        ParamCase{"a,", {"a", ""}},
        ParamCase{"", {}},
        // Only six parameters are taken.
        ParamCase{"1,2,3,4,5,6,7,8", {"1", "2", "3", "4", "5", "6"}}));

// At the last parameter, NextParam returns a pointer to the terminating NUL, not null. Only the
// call after that returns null, and a null input also clears the stale buffer. SplitAll's
// fixed-count loop relies on both.
TEST(NextParam, NullAndEndGiveEmptyAndNull) {
  char param[kScriptLineSize] = "stale";
  EXPECT_EQ(NextParam(nullptr, param), nullptr);
  EXPECT_STREQ(param, "");
  const char *value = "last";
  const char *pos = NextParam(value, param);
  EXPECT_STREQ(param, "last");
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(*pos, 0);
  EXPECT_EQ(NextParam(pos, param), nullptr);
}

// ---- Lines ------------------------------------------------------------------------

struct Line {
  std::string name;
  std::string value;
  // Tells "Text" (false) apart from "Text=" (true, empty value), as the EmptyValue case shows.
  bool hasValue;
  // Needed so EXPECT_EQ can compare whole vectors of lines.
  bool operator==(const Line &o) const {
    return name == o.name && value == o.value && hasValue == o.hasValue;
  }
};

// gtest uses this to print a Line readably when a comparison fails.
void PrintTo(const Line &line, std::ostream *os) {
  *os << "{" << line.name << "|" << line.value << "|" << line.hasValue << "}";
}

// Reads lines until ReadScriptLine returns null, copying each name, value and flag into a Line.
std::vector<Line> ReadAll(const std::string &text) {
  std::vector<Line> lines;
  char name[kScriptLineSize];
  char value[kScriptLineSize];
  bool hasValue;
  const char *pos = text.c_str();
  const char *end = text.c_str() + text.size();
  while ((pos = ReadScriptLine(pos, name, value, &hasValue)) != nullptr) {
    // The returned position must never step past the terminating NUL, for instance after a final
    // lone CR.
    EXPECT_LE(pos, end) << "read past the text";
    lines.push_back({name, value, hasValue});
  }
  return lines;
}

struct LineCase {
  // Shown in the failure message so a failing case can be identified.
  const char *label;
  std::string text;
  std::vector<Line> lines;
};

class ScriptLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLines, SplitIntoNameAndValue) {
  EXPECT_EQ(ReadAll(GetParam().text), GetParam().lines) << GetParam().label;
}

// CRLF counts as one line end, but LF followed by CR counts as two. So "a\n\rb" yields an empty
// line between a and b.
INSTANTIATE_TEST_SUITE_P(
    Endings, ScriptLines,
    ::testing::Values(
        LineCase{"LF", "a=1\nb", {{"a", "1", true}, {"b", "", false}}},
        LineCase{"CRLF", "a=1\r\nb\r\n", {{"a", "1", true}, {"b", "", false}}},
        // A lone CR ends the line without eating the next line's first character.
        LineCase{"CR", "a=1\rb=2\r", {{"a", "1", true}, {"b", "2", true}}},
        LineCase{"FinalLoneCr", "Silent\r", {{"Silent", "", false}}},
        LineCase{"LFCR is two ends", "a\n\rb", {{"a", "", false}, {"", "", false}, {"b", "", false}}},
        LineCase{"EmptyLines", "\n\nx", {{"", "", false}, {"", "", false}, {"x", "", false}}},
        LineCase{"Empty", "", {}},
        // Only the first '=' splits; nothing is trimmed.
        LineCase{"LaterEquals", "Text=a=b", {{"Text", "a=b", true}}},
        LineCase{"Blanks", " Path = x ", {{" Path ", " x ", true}}},
        LineCase{"EmptyValue", "Text=", {{"Text", "", true}}},
        LineCase{"OnlyEquals", "=", {{"", "", true}}}));

// With no value buffer, the whole line, '=' included, goes into the name buffer and hasValue is
// false. The returned position is the start of the next line.
TEST(ReadScriptLine, WithoutValueBufferEqualsIsText) {
  char line[kScriptLineSize];
  bool hasValue = true;
  const char *text = "a=b\nc";
  const char *pos = ReadScriptLine(text, line, nullptr, &hasValue);
  EXPECT_STREQ(line, "a=b");
  EXPECT_FALSE(hasValue);
  EXPECT_STREQ(pos, "c");
}

// Only the value is expanded. An unset variable and a lone '%' stay as written. The variable is
// removed afterwards so later tests do not see it.
TEST(ReadScriptLine, ExpandsEnvironmentInTheValueOnly) {
  setenv("ZOX_SCRIPT_TEST_VAR", "expanded", 1);
  std::vector<Line> lines = ReadAll("%ZOX_SCRIPT_TEST_VAR%=%ZOX_SCRIPT_TEST_VAR%\\x %UNSET_ZOX_VAR% 5%");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "%ZOX_SCRIPT_TEST_VAR%");
  EXPECT_EQ(lines[0].value, "expanded\\x %UNSET_ZOX_VAR% 5%");
  unsetenv("ZOX_SCRIPT_TEST_VAR");
}

// A line or an expanded value that does not fit is refused whole (an empty line): a cut
// value could name another file. The next line is read as usual.
TEST(ReadScriptLine, OverlongLinesAndValuesAreRefusedWhole) {
  // "Delete=" plus kScriptLineSize characters cannot fit, so the line comes back as an empty line
  // with no value, and the following Silent line is still read.
  std::string longValue(kScriptLineSize, 'x');
  EXPECT_EQ(ReadAll("Delete=" + longValue + "\nSilent=1"),
            (std::vector<Line>{{"", "", false}, {"Silent", "1", true}}));
  // "Text=" is 5 characters and one byte is kept for the NUL. The line is therefore exactly
  // kScriptLineSize - 1 characters long, and this case expects it to be accepted whole.
  std::string fits(kScriptLineSize - 1 - 5, 'y');
  EXPECT_EQ(ReadAll("Text=" + fits), (std::vector<Line>{{"Text", fits, true}}));

  // Two copies of a 3000-character variable expand to 6000 characters, which this case expects not
  // to fit. The line after it is still read.
  std::string big(3000, 'z');
  setenv("ZOX_SCRIPT_BIG", big.c_str(), 1);
  EXPECT_EQ(ReadAll("Text=%ZOX_SCRIPT_BIG%%ZOX_SCRIPT_BIG%\nb"),
            (std::vector<Line>{{"", "", false}, {"b", "", false}}));
  unsetenv("ZOX_SCRIPT_BIG");
}

// ---- Text blocks ------------------------------------------------------------------

struct BlockCase {
  const char *label;
  const char *text;  // the lines after the command
  // Expected result; every kept line ends in CRLF whatever ending the input used.
  const char *block;
};

class TextBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(TextBlocks, GatherTheLines) {
  // Even an empty input yields an allocated, empty block rather than null; the block is released
  // with Free.
  char *block = ReadTextBlock(GetParam().text);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, GetParam().block) << GetParam().label;
  Free(block);
}

// Braces mark the block. Without them it runs to the end of the text. A closing-brace line ends
// the block and the rest of that line is dropped. Repeated opening lines are skipped, and a brace
// that comes after text is kept as text.
INSTANTIATE_TEST_SUITE_P(
    Forms, TextBlocks,
    ::testing::Values(
        BlockCase{"Braces", "{\nWelcome to the installation.\n}\nTitle=x", "Welcome to the installation.\r\n"},
        BlockCase{"NoBraces", "one\r\ntwo", "one\r\ntwo\r\n"},
        BlockCase{"NoClosingBrace", "{\none", "one\r\n"},
        BlockCase{"ClosingLineRestIgnored", "a\n} b\nc", "a\r\n"},
        BlockCase{"SeveralOpeningLines", "{\n{ x\na", "a\r\n"},
        BlockCase{"BraceAfterTextIsText", "a\n{\n}", "a\r\n{\r\n"},
        // An empty line adds a line end, after which '{' is text.
        BlockCase{"EmptyLineFirst", "\n{\n}", "\r\n{\r\n"},
        // Blanks go from the end of the text, tabs stay; '=' is text here.
        BlockCase{"TrailingBlanks", "a=b   \nc\t \n", "a=b\r\nc\t\r\n"},
        BlockCase{"BlankLine", "a\n   \nb", "a\r\n\r\nb\r\n"},
        BlockCase{"AtTheEnd", "", ""}));

// Twenty lines of 4000 characters, each stored as 4002 bytes with CRLF. The block is expected to
// hold exactly 16 whole lines (64032 bytes), stay below kTextBlockSize, and never end in a cut
// line.
TEST(ReadTextBlock, StopsGrowingWhenFullAndKeepsTheStart) {
  std::string line(4000, 'a');
  std::string text;
  for (int i = 0; i < 20; i++) text += line + "\n";
  text += "}\n";
  char *block = ReadTextBlock(text.c_str());
  ASSERT_NE(block, nullptr);
  size_t length = strlen(block);
  EXPECT_LT(length, kTextBlockSize);
  EXPECT_EQ(length % (line.size() + 2), 0u);
  EXPECT_EQ(length / (line.size() + 2), 16u);
  Free(block);
}

// "\n" becomes a newline and a doubled backslash becomes one backslash, so the doubled one before
// 'n' leaves a literal backslash-n. Unknown escapes and a final lone backslash are kept.
TEST(UnescapeText, LineBreaksAndBackslashes) {
  char text[] = "Line one\\nLine two \\\\n \\x\\";
  UnescapeText(text);
  EXPECT_STREQ(text, "Line one\nLine two \\n \\x\\");
}

// ---- Passes -----------------------------------------------------------------------

TEST_F(ScriptTest, NamesMatchWithoutCaseButWithBlanks) {
  // Lowercase "title" still matches the Title command.
  RunPass("title=lower\n", PhaseDialog);
  EXPECT_STREQ(headlessScriptWindow.caption, "lower");
  ResetHeadlessScriptWindow();
  // A blank inside the name, an extra letter and an empty name all fail to match, so the caption
  // is never set.
  RunPass("Title =blank\nTitles=x\n=y\n", PhaseDialog);
  EXPECT_EQ(headlessScriptWindow.captionSets, 0);
}

TEST_F(ScriptTest, TitleKeepsQuotesAndExpandsTheEnvironment) {
  setenv("sfxname", "C:\\Setup Files\\app.exe", 1);
  // Title takes the whole expanded value without splitting it into parameters. The second Title
  // replaces the first, and captionSets counts both.
  RunPass("Title=\"Quoted\", two\nTitle=%sfxname%", PhaseDialog);
  EXPECT_STREQ(headlessScriptWindow.caption, "C:\\Setup Files\\app.exe");
  EXPECT_EQ(headlessScriptWindow.captionSets, 2);
  ResetHeadlessScriptWindow();
  RunPass("Title=\"Quoted\", two", PhaseDialog);
  EXPECT_STREQ(headlessScriptWindow.caption, "\"Quoted\", two");
  ResetHeadlessScriptWindow();
  // Title with no '=' still sets the caption, to an empty string.
  RunPass("Title", PhaseDialog);
  EXPECT_STREQ(headlessScriptWindow.caption, "");
  EXPECT_EQ(headlessScriptWindow.captionSets, 1);
  unsetenv("sfxname");
}

TEST_F(ScriptTest, TextPiecesAreJoinedWithBreaks) {
  RunPass("Text=One\nText=Two\n", PhaseDialog);
  EXPECT_EQ(DisplayText(), "One<br>Two");
}

TEST_F(ScriptTest, TextBlockAndEmptyPieces) {
  // "Text=" adds an empty piece and bare "Text" takes the braced block, so the pieces joined with
  // breaks give the expected string.
  RunPass("Text=\nText\n{\nHello\n}\nText=end", PhaseDialog);
  EXPECT_EQ(DisplayText(), "<br>Hello\r\n<br>end");
}

TEST_F(ScriptTest, BlockLinesAreAlsoCommands) {
  // The parser keeps reading the block's lines as ordinary lines, so the same pass also carries
  // out Silent and Title.
  RunPass("Text\n{\nSilent=1\nTitle=inside\n}\n", PhaseDialog);
  EXPECT_EQ(DisplayText(), "Silent=1\r\nTitle=inside\r\n");
  EXPECT_EQ(installerState.silentMode, 1);
  EXPECT_STREQ(headlessScriptWindow.caption, "inside");
}

// Every command acts in its own pass only (Silent and Overwrite in all of them).
TEST_F(ScriptTest, CommandsOutsideTheirPassDoNothing) {
  // One script covering dialog, license, options and unknown commands, run unchanged in every pass
  // below.
  const std::string script =
      "Text=t\nTitle=c\nLicense=L\nlicense text\nTempMode\nSavePath\nExtSign=1\nUnknown=1\n";
  for (ScriptPhase phase : {PhaseDelete, PhaseSetup, PhasePresetup, PhaseShortcuts}) {
    // State is cleared before each pass so one pass's effects cannot satisfy the next pass's
    // checks.
    script_test::ClearInstallerState();
    RunPass(script, phase);
    EXPECT_EQ(installerState.displayText, nullptr) << phase;
    EXPECT_EQ(installerState.licenseText, nullptr) << phase;
    EXPECT_EQ(headlessScriptWindow.captionSets, 0) << phase;
    EXPECT_FALSE(installerState.tempMode) << phase;
    EXPECT_FALSE(installerState.savePathEnabled) << phase;
  }
  script_test::ClearInstallerState();
  // In the options pass only TempMode and SavePath act; Text and Title do not.
  RunPass(script, PhaseOptions);
  EXPECT_EQ(installerState.displayText, nullptr);
  EXPECT_TRUE(installerState.tempMode);
  EXPECT_TRUE(installerState.savePathEnabled);
  EXPECT_EQ(headlessScriptWindow.captionSets, 0);
}

TEST_F(ScriptTest, LicenseSetsCaptionAndText) {
  // The first License sets the caption and text "First". The bare second License leaves the
  // caption alone and its unbraced block "Second" replaces the text rather than being joined to
  // it.
  RunPass("License=Terms\n{\nFirst\n}\nLicense\nSecond\n", PhaseLicense);
  EXPECT_STREQ(headlessScriptWindow.caption, "Terms");
  EXPECT_EQ(headlessScriptWindow.captionSets, 1);
  EXPECT_EQ(LicenseText(), "Second\r\n");
}

// A null script is passed for every phase value from 0 to PhaseOptions; nothing may change.
TEST_F(ScriptTest, NullScriptDoesNothing) {
  for (int phase = 0; phase <= PhaseOptions; phase++)
    ExecuteScript(FakeDialog(), nullptr, static_cast<ScriptPhase>(phase));
  EXPECT_EQ(installerState.displayText, nullptr);
  EXPECT_EQ(installerState.silentMode, 0);
}

struct ModeCase {
  const char *line;
  int silentBefore;
  int silentAfter;
};

class SilentValues : public script_test::ScriptTest, public ::testing::WithParamInterface<ModeCase> {};

// Silent is run in the temp-folder pass, starting from the case's earlier mode.
TEST_P(SilentValues, SetSilentMode) {
  installerState.silentMode = GetParam().silentBefore;
  RunPass(GetParam().line, PhaseTempFolder);
  EXPECT_EQ(installerState.silentMode, GetParam().silentAfter) << GetParam().line;
}

// A missing, empty or non-numeric value gives 2, a number is taken as it stands, and a later line
// wins. A mode already at 1 is never changed: "Silent=0" with 1 stays 1.
INSTANTIATE_TEST_SUITE_P(Rules, SilentValues,
                         ::testing::Values(ModeCase{"Silent", 0, 2}, ModeCase{"Silent=", 0, 2},
                                           ModeCase{"Silent=0", 2, 0}, ModeCase{"Silent=1", 0, 1},
                                           ModeCase{"Silent=9", 0, 9}, ModeCase{"Silent=x", 0, 2},
                                           ModeCase{"Silent=0\nSilent=2", 0, 2},
                                           // After -s nothing changes it.
                                           ModeCase{"Silent=0", 1, 1}, ModeCase{"Silent=2", 1, 1}));

struct OverwriteCase {
  const char *line;
  bool overwriteBefore, skipBefore;
  bool overwriteAfter, skipAfter;
};

class OverwriteValues : public script_test::ScriptTest,
                        public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(OverwriteValues, SetTheReplaceAnswers) {
  installerState.overwriteAll = GetParam().overwriteBefore;
  installerState.skipAll = GetParam().skipBefore;
  RunPass(GetParam().line, PhaseDelete);
  EXPECT_EQ(installerState.overwriteAll, GetParam().overwriteAfter) << GetParam().line;
  EXPECT_EQ(installerState.skipAll, GetParam().skipAfter) << GetParam().line;
}

// 0 clears both answers. 1, or no value, sets overwrite and clears skip, and 2 does the opposite.
// 3 ends with overwrite set and skip cleared, and "1x" acts like 1.
INSTANTIATE_TEST_SUITE_P(Rules, OverwriteValues,
                         ::testing::Values(OverwriteCase{"Overwrite", false, true, true, false},
                                           OverwriteCase{"Overwrite=0", true, true, false, false},
                                           OverwriteCase{"Overwrite=1", false, true, true, false},
                                           OverwriteCase{"Overwrite=2", true, false, false, true},
                                           OverwriteCase{"Overwrite=3", true, false, true, false},
                                           OverwriteCase{"Overwrite=1x", false, false, true, false}));

// TempMode in the options pass turns silent mode 0 into 2 but leaves an existing 1 alone.
TEST_F(ScriptTest, TempModeOptionsMakesSilentUnlessSet) {
  RunPass("TempMode", PhaseOptions);
  EXPECT_TRUE(installerState.tempMode);
  EXPECT_EQ(installerState.silentMode, 2);
  script_test::ClearInstallerState();
  installerState.silentMode = 1;
  RunPass("TempMode=Install?", PhaseOptions);
  EXPECT_EQ(installerState.silentMode, 1);
}

// ---- The script from the program's own file ---------------------------------------

class ScriptFromArchive : public ScriptTest {
 protected:
  // Writes the bytes to a fixed file in the test temp directory and returns its path; each caller
  // removes the file.
  std::string WriteInstaller(const extract_test::Bytes &bytes) {
    std::string path = ::testing::TempDir() + "zox_script_installer.exe";
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
};

// The archive carries a comment block followed by 3000 bytes of filler. The comment becomes the
// script text, and scriptLength is its 34 characters.
TEST_F(ScriptFromArchive, CommentBecomesTheScript) {
  using namespace extract_test;
  std::string path = WriteInstaller(
      ArchiveOf({CommentBlock(Text("Title=From the archive\r\nSilent=1\r\n"))}, 0, Pattern(3000, 7)));
  ReadScriptFromArchive(path.c_str());
  ASSERT_NE(installerState.scriptText, nullptr);
  EXPECT_EQ(installerState.scriptLength, static_cast<int>(strlen("Title=From the archive\r\nSilent=1\r\n")));
  ExecuteScript(FakeDialog(), installerState.scriptText, PhaseDialog);
  EXPECT_STREQ(headlessScriptWindow.caption, "From the archive");
  EXPECT_EQ(installerState.silentMode, 1);
  remove(path.c_str());
}

TEST_F(ScriptFromArchive, NoCommentOrNoArchiveGivesNoScript) {
  using namespace extract_test;
  // An archive with no blocks, and then a file of filler bytes with no archive, both leave the
  // script null with length 0. The second file reuses the same path.
  std::string path = WriteInstaller(ArchiveOf({}));
  ReadScriptFromArchive(path.c_str());
  EXPECT_EQ(installerState.scriptText, nullptr);
  EXPECT_EQ(installerState.scriptLength, 0);
  path = WriteInstaller(Pattern(2000, 3));
  ReadScriptFromArchive(path.c_str());
  EXPECT_EQ(installerState.scriptText, nullptr);
  EXPECT_EQ(installerState.scriptLength, 0);
  remove(path.c_str());
}

// A NUL inside the comment ends the script; the length stays the comment's.
TEST_F(ScriptTest, NulInsideTheCommentEndsTheScript) {
  // The string constructor with a length keeps the embedded NUL: 7 + 1 + 7 = 15. Parsing stops at
  // the NUL, so only the first Title acts.
  RunPass(std::string("Title=a\0Title=b", 15), PhaseDialog);
  EXPECT_EQ(installerState.scriptLength, 15);
  EXPECT_STREQ(headlessScriptWindow.caption, "a");
}

}  // namespace
