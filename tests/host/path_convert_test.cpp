// ConvertPath against names an attacker would store: whatever the name, the result is
// a relative name that stays below the destination. Also the names the file system
// takes (IsNameUsable, MakeNameUsable). Portable: the Windows test program runs these
// tables too (tests/win32).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "path_containment.h"
#include "platform/path_convert.h"
#include "platform/path_names.h"
#include "shift_jis_lead_bytes.h"

namespace {

struct ConvertCase {
  const char *name;
  const char *safe;
  bool shiftJis;  // the ANSI code page has double-byte characters
};

std::ostream &operator<<(std::ostream &os, const ConvertCase &c) { return os << '"' << c.name << '"'; }

class ConvertPathTable : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertPathTable, ResultIsTheSafeSuffixAndStaysInside) {
  const ConvertCase &c = GetParam();
  ShiftJisLeadBytes *dbcs = c.shiftJis ? new ShiftJisLeadBytes : nullptr;
  char out[kNameBufferSize];
  const char *start = ConvertPath(c.name, out);
  EXPECT_STREQ(out, c.safe);
  EXPECT_STREQ(start, c.safe) << "the position in the name begins the same text";
  EXPECT_GE(start, c.name);
  EXPECT_EQ(path_containment::WhyItEscapes(out), nullptr);

  char inPlace[kNameBufferSize];
  snprintf(inPlace, sizeof(inPlace), "%s", c.name);
  ConvertPath(inPlace, inPlace);
  EXPECT_STREQ(inPlace, c.safe) << "the output may be the name itself";
  EXPECT_STREQ(ConvertPath(c.safe, nullptr), c.safe) << "a safe name is left as it is";
  delete dbcs;
}

// The wide form takes the same steps on UTF-16 units.
TEST_P(ConvertPathTable, WideFormAgrees) {
  const ConvertCase &c = GetParam();
  if (c.shiftJis) return;  // double-byte narrow names have no unit-for-byte wide twin
  std::u16string name(c.name, c.name + strlen(c.name));
  std::u16string expected(c.safe, c.safe + strlen(c.safe));
  wchar out[kNameBufferSize];
  ConvertPathW(name.c_str(), out);
  EXPECT_EQ(std::u16string(out), expected);
  EXPECT_EQ(path_containment::WhyItEscapes(out), nullptr);
}

#define SJIS_BS "\x95\\"  // one Shift-JIS character whose trail byte is '\'

INSTANTIATE_TEST_SUITE_P(
    Documented, ConvertPathTable,
    ::testing::ValuesIn(std::vector<ConvertCase>{
        {"C:\\dir\\file", "dir\\file", false},
        {"\\\\server\\share\\dir\\file", "dir\\file", false},
        {"\\dir\\file", "dir\\file", false},
        {"./dir/file", "dir/file", false},
        {"a\\..\\..\\dir\\file", "dir\\file", false},
        {"dir\\..\\file", "file", false},
        {"..", "", false},
        {"\\\\server", "server", false},
        {"C:", "", false},
        {".profile", ".profile", false},
        {"dir\\file", "dir\\file", false},
        {"", "", false},
    }));

INSTANTIATE_TEST_SUITE_P(
    Hostile, ConvertPathTable,
    ::testing::ValuesIn(std::vector<ConvertCase>{
        // Parent references of both separators, at the start, inside and at the end.
        {"../../etc/passwd", "etc/passwd", false},
        {"..\\..\\Windows\\System32\\evil.dll", "Windows\\System32\\evil.dll", false},
        {"a/b/../../../c", "c", false},
        {"a\\../..\\b", "b", false},
        {"..\\", "", false},
        {"dir\\..", "", false},
        {"dir/..", "", false},
        {"a\\b\\..\\..", "", false},
        // Forms of ".." on one family or the other: "..." (9x: two levels up) and
        // components whose trailing dots and blanks NT strips.
        {"...", "", false},
        {"a\\...\\b", "b", false},
        {"....\\x", "x", false},
        {"a\\.. \\b", "b", false},
        {"a\\. .\\b", "b", false},
        {".. \\x", "x", false},
        {"a\\....", "", false},
        // Names that only look like references stay.
        {"..file", "..file", false},
        {"a\\..b\\c", "a\\..b\\c", false},
        {"a..\\b", "a..\\b", false},
        {"dir\\.\\file", "dir\\.\\file", false},
        {" ..x", " ..x", false},
        // Roots, drives and their mixtures.
        {"/etc/passwd", "etc/passwd", false},
        {"\\\\\\\\x", "x", false},
        {"C:/Windows/x", "Windows/x", false},
        {"C:..\\x", "x", false},
        {"C:\\..\\x", "x", false},
        {"x:..", "", false},
        {"C:C:\\x", "x", false},
        {"\\C:\\x", "x", false},
        {"/\\\\server\\share\\x", "server\\share\\x", false},
        {".\\C:\\x", "x", false},
        {"C:\\x\\..\\..\\..\\y", "y", false},
        {" C:\\x", " C:\\x", false},
        // Network, device-namespace and NT prefixes.
        {"\\\\?\\C:\\Windows\\x", "Windows\\x", false},
        {"\\\\.\\C:\\x", "x", false},
        {"\\\\?\\UNC\\server\\share\\x", "server\\share\\x", false},
        {"\\\\.\\PhysicalDrive0", "PhysicalDrive0", false},
        {"//server/share/x", "server/share/x", false},
        {"\\\\server\\share", "server\\share", false},
        {"\\??\\C:\\x", "??\\C:\\x", false},
        // Device names stay: they lead nowhere outside, and the extraction refuses to
        // write to a device.
        {"\\\\.\\CON", "CON", false},
        {"dir\\NUL.txt", "dir\\NUL.txt", false},
        // Streams stay in the folder.
        {"file:stream", "file:stream", false},
        // Double-byte names: a trail byte '\' counts as a separator here (the scan is
        // byte by byte), which can only drop more; a double-byte character before ':'
        // is a drive to the system.
        {SJIS_BS "..\\x", "x", true},
        {SJIS_BS ":\\x", "x", true},
        {"\x95:\\x", "x", true},
        {"a\\" SJIS_BS "..", "", true},
        {SJIS_BS "\\..\\..\\x", "x", true},
        {"dir\\" SJIS_BS "x", "dir\\" SJIS_BS "x", true},
    }));

TEST(ConvertPathW, SurrogatePairOrAnyUnitBeforeAColonIsADrive) {
  wchar out[kNameBufferSize];
  ConvertPathW(u"\U0001D400:\\x", out);
  EXPECT_EQ(std::u16string(out), u"x");
  ConvertPathW(u"\u8868:\\x", out);
  EXPECT_EQ(std::u16string(out), u"x");
  // Full-width dots and solidi are plain characters to the file system; the narrow
  // form made from such a name is converted again by the extraction.
  ConvertPathW(u"\uFF0E\uFF0E\uFF3Cx", out);
  EXPECT_EQ(std::u16string(out), u"\uFF0E\uFF0E\uFF3Cx");
}

// A name longer than the buffer is cut, and the cut text is checked again: cutting
// "a...a\...x" after the dots would otherwise leave the reference "..." at the end.
TEST(ConvertPath, CutNameIsCheckedAgain) {
  std::string name = "dir\\" + std::string(1015, 'a') + "\\...xyz" + std::string(100, 'b');
  ASSERT_EQ(name.find("...xyz"), 1020u);
  char out[kNameBufferSize];
  ConvertPath(name.c_str(), out);
  EXPECT_EQ(path_containment::WhyItEscapes(out), nullptr) << out;
  EXPECT_STREQ(out, "");

  std::string plain(2000, 'p');
  ConvertPath(plain.c_str(), out);
  EXPECT_EQ(strlen(out), 1023u);

  std::u16string wide = u"d\\" + std::u16string(1018, u'a') + u"\\..x";
  wchar outW[kNameBufferSize];
  ConvertPathW(wide.c_str(), outW);
  EXPECT_EQ(path_containment::WhyItEscapes(outW), nullptr);
}

TEST(ConvertPath, CutNeverSplitsADoubleByteCharacter) {
  ShiftJisLeadBytes dbcs;
  std::string name = std::string(1022, 'a') + "\x95\x40" + "tail";
  char out[kNameBufferSize];
  ConvertPath(name.c_str(), out);
  EXPECT_EQ(strlen(out), 1022u) << "the character that does not fit whole is left out";
}

struct UsableCase {
  const char *name;
  bool usable;
};

class IsNameUsableTable : public ::testing::TestWithParam<UsableCase> {};

TEST_P(IsNameUsableTable, CreatableUnchanged) {
  const UsableCase &c = GetParam();
  EXPECT_EQ(IsNameUsable(c.name), c.usable) << c.name;
  std::u16string wide(c.name, c.name + strlen(c.name));
  EXPECT_EQ(IsNameUsableW(wide.c_str()), c.usable) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Names, IsNameUsableTable,
                         ::testing::ValuesIn(std::vector<UsableCase>{
                             {"ab:c", false},
                             {"a\tb", false},
                             {"what?", false},
                             {"a:b", true},
                             {"C:\\dir\\file", true},
                             {"", false},
                             {"a*", false},
                             {"a<b", false},
                             {"a>b", false},
                             {"a|b", false},
                             {"a\"b", false},
                             {"dir\\file.txt", true},
                             {"x\x7f", true},
                         }));

TEST(IsNameUsable, DoubleByteCharacterIsJudgedByItsFirstByte) {
  EXPECT_FALSE(IsNameUsable("\x95|"));
  ShiftJisLeadBytes dbcs;
  EXPECT_TRUE(IsNameUsable("\x95|")) << "0x95 0x7C is one character";
  EXPECT_TRUE(IsNameUsable("ab\x95:")) << "a trail byte ':' is no colon";
}

struct MakeUsableCase {
  const char *name;
  bool extended;
  const char *result;
};

class MakeNameUsableTable : public ::testing::TestWithParam<MakeUsableCase> {};

TEST_P(MakeNameUsableTable, ReplacesForbiddenCharacters) {
  const MakeUsableCase &c = GetParam();
  char name[kNameBufferSize];
  snprintf(name, sizeof(name), "%s", c.name);
  MakeNameUsable(name, c.extended);
  EXPECT_STREQ(name, c.result);
  std::u16string wide(c.name, c.name + strlen(c.name));
  std::u16string expected(c.result, c.result + strlen(c.result));
  MakeNameUsableW(&wide[0], c.extended);
  EXPECT_EQ(wide, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, MakeNameUsableTable,
                         ::testing::ValuesIn(std::vector<MakeUsableCase>{
                             {"a<b>:c", true, "a_b__c"},
                             {"C:\\x", true, "C:\\x"},
                             {"a<b>?*", false, "a<b>__"},
                             {"ab:c", false, "ab_c"},
                             {"a\tb|\"", true, "a_b__"},
                             {"a\tb", false, "a\tb"},
                             {"plain.txt", true, "plain.txt"},
                         }));

TEST(MakeNameUsable, LeavesDoubleByteCharactersWhole) {
  ShiftJisLeadBytes dbcs;
  char name[] = "\x95|?";
  MakeNameUsable(name, true);
  EXPECT_STREQ(name, "\x95|_");
}

}  // namespace
