// Taking paths apart: name part, extension, folder part, root and version suffix, with
// both separators, drive prefixes and double-byte characters whose trail byte is '\'.
// Portable: the Windows test program runs these tables too (tests/win32).
#include <gtest/gtest.h>

#include <string>

#include "platform/path_names.h"
#include "shift_jis_lead_bytes.h"

namespace {

// "\x95\\" is one Shift-JIS character whose second byte is '\'.
#define SJIS_BS "\x95\\"

// One row of the PointToName table; shiftJis says whether the row runs with Shift-JIS lead bytes
// in effect, so the same bytes can be checked under both code pages, as the two SJIS_BS "file"
// rows show.
struct NamePartCase {
  const char *path;
  const char *namePart;
  bool shiftJis;
};

class PointToNameTable : public ::testing::TestWithParam<NamePartCase> {};

TEST_P(PointToNameTable, FindsTheNamePart) {
  const NamePartCase &c = GetParam();
  // The object is created only for Shift-JIS rows and lives until the delete below, so the lookup
  // runs while lead bytes are in effect; for the other rows dbcs is nullptr and deleting it does
  // nothing.
  ShiftJisLeadBytes *dbcs = c.shiftJis ? new ShiftJisLeadBytes : nullptr;
  // The result is compared as a string, so the row fixes the text the returned pointer starts at,
  // and streaming c.path names the failing row.
  EXPECT_STREQ(PointToName(c.path), c.namePart) << c.path;
  delete dbcs;
}

// Rows cover a drive prefix with and without a separator, both separators mixed in one path, a
// trailing separator giving the empty name, a UNC path and the empty path.
INSTANTIATE_TEST_SUITE_P(
    Paths, PointToNameTable,
    ::testing::ValuesIn(std::vector<NamePartCase>{
        {"C:file", "file", false},
        {"dir/file", "file", false},
        {"dir\\", "", false},
        {"C:\\dir\\file", "file", false},
        {"file", "file", false},
        {"", "", false},
        {"C:", "", false},
        {"\\\\server\\share", "share", false},
        {"a/b\\c", "c", false},
        // The trail byte '\' of a double-byte character is not a separator...
        {"dir\\" SJIS_BS "x", SJIS_BS "x", true},
        {SJIS_BS "file", SJIS_BS "file", true},
        // ...but in a single-byte code page the same byte is one.
        {SJIS_BS "file", "file", false},
        // A double-byte first character before ':' is no drive.
        {"\x95:x", "\x95:x", true},
    }));

// The wide form works on 16-bit units, so no lead-byte state applies; in the last case the colon
// after the first unit ends the prefix and the name is "x", while the narrow table keeps "\x95:x"
// whole because 0x95 is a lead byte there.
TEST(PointToNameW, SameRulesByUnits) {
  EXPECT_EQ(std::u16string(PointToNameW(u"C:file")), u"file");
  EXPECT_EQ(std::u16string(PointToNameW(u"a/b\\c")), u"c");
  EXPECT_EQ(std::u16string(PointToNameW(u"dir\\")), u"");
  EXPECT_EQ(std::u16string(PointToNameW(u"\u8868:x")), u"x") << "no multi-byte test";
}

// PointToLastChar returns the start of the last character, or the string itself when it is empty;
// for "dir\\" that is offset 3, the backslash.
TEST(PointToLastChar, LastCharacterOrStart) {
  const char *empty = "";
  EXPECT_EQ(PointToLastChar(empty), empty);
  const char *path = "dir\\";
  EXPECT_EQ(PointToLastChar(path), path + 3);
  // With lead bytes in effect, "a" SJIS_BS is three bytes but two characters, so the last
  // character begins at offset 1, not at the trailing '\' at offset 2.
  ShiftJisLeadBytes dbcs;
  const char *wide = "a" SJIS_BS;
  EXPECT_EQ(PointToLastChar(wide), wide + 1) << "a double-byte last character starts at its lead byte";
}

// ext is the expected text from the last dot of the name part, the dot included; a null ext means
// GetExt must return nullptr, which is checked by pointer rather than as a string.
struct ExtCase {
  const char *path;
  const char *ext;  // null: no extension
};

class GetExtTable : public ::testing::TestWithParam<ExtCase> {};

TEST_P(GetExtTable, LastDotOfTheNamePart) {
  const ExtCase &c = GetParam();
  const char *ext = GetExt(c.path);
  if (c.ext == nullptr) {
    EXPECT_EQ(ext, nullptr) << c.path;
  } else {
    EXPECT_STREQ(ext, c.ext) << c.path;
  }
}

// The dot must lie in the name part, so "dir.x\\file" has none; only the last dot counts in
// "a.tar.zox"; a trailing dot gives "."; and a leading dot makes the whole of ".profile" the
// extension.
INSTANTIATE_TEST_SUITE_P(Paths, GetExtTable,
                         ::testing::ValuesIn(std::vector<ExtCase>{
                             {"dir.x\\file", nullptr},
                             {"a.tar.zox", ".zox"},
                             {"dir.x/file.txt", ".txt"},
                             {"name.", "."},
                             {".profile", ".profile"},
                             {"", nullptr},
                         }));

// CmpExt compares the text after the last dot of the name part, without case, against the whole
// given extension, so "exe2" fails and a dot in the folder part does not count.
TEST(CmpExt, ComparesWithoutCaseAfterTheDot) {
  EXPECT_TRUE(CmpExt("setup.EXE", "exe"));
  EXPECT_TRUE(CmpExt("a.b.lnk", "LNK"));
  EXPECT_FALSE(CmpExt("exe", "exe")) << "no dot, no extension";
  EXPECT_FALSE(CmpExt("dir.exe\\file", "exe"));
  EXPECT_FALSE(CmpExt("file.exe2", "exe"));
}

// The wide name, when given and not empty, is the only one checked for '*' or '?'; a null or empty
// wide name leaves the decision to the narrow one, and two nulls give false.
TEST(IsWildcard, WideNameDecidesWhenNotEmpty) {
  EXPECT_TRUE(IsWildcard("*.txt", nullptr));
  EXPECT_TRUE(IsWildcard("a?", u""));
  EXPECT_FALSE(IsWildcard("*.txt", u"plain")) << "the wide form decides";
  EXPECT_TRUE(IsWildcard("plain", u"x*"));
  EXPECT_FALSE(IsWildcard(nullptr, nullptr));
  EXPECT_FALSE(IsWildcard("dir\\file", nullptr));
}

// GetFilePath copies everything up to and including the last separator, or the drive prefix "C:"
// when there is no separator, and the empty string when there is neither.
TEST(GetFilePath, KeepsTheSeparatorAndCuts) {
  char out[kNameBufferSize];
  GetFilePath("dir\\sub\\file", out, sizeof(out));
  EXPECT_STREQ(out, "dir\\sub\\");
  GetFilePath("file", out, sizeof(out));
  EXPECT_STREQ(out, "");
  GetFilePath("C:file", out, sizeof(out));
  EXPECT_STREQ(out, "C:");
  // small holds 5 bytes, so of "dir\\sub\\" only 4 characters and the terminator fit, giving
  // "dir\\".
  char small[5];
  GetFilePath("dir\\sub\\file", small, sizeof(small));
  EXPECT_STREQ(small, "dir\\") << "cut to the buffer, terminated";
  // The wide form takes its size in units, not bytes, hence kNameBufferSize instead of sizeof.
  wchar outW[kNameBufferSize];
  GetFilePathW(u"a/b/c", outW, kNameBufferSize);
  EXPECT_EQ(std::u16string(outW), u"a/b/");
}

struct RemoveNameCase {
  const char *path;
  const char *result;
};

class RemoveNameFromPathTable : public ::testing::TestWithParam<RemoveNameCase> {};

TEST_P(RemoveNameFromPathTable, CutsTheNamePart) {
  const RemoveNameCase &c = GetParam();
  char path[kNameBufferSize];
  // The path is copied into a writable buffer because RemoveNameFromPath changes it in place and
  // the table holds literals.
  snprintf(path, sizeof(path), "%s", c.path);
  RemoveNameFromPath(path);
  EXPECT_STREQ(path, c.result) << c.path;
  // The wide copy widens each byte to one unit, which keeps the text only because every row of
  // this table is plain ASCII; both forms must then give the same result.
  std::u16string wide(c.path, c.path + strlen(c.path));
  std::u16string expectedW(c.result, c.result + strlen(c.result));
  RemoveNameFromPathW(&wide[0]);
  EXPECT_EQ(std::u16string(wide.c_str()), expectedW) << c.path;
}

// The separator before the name goes too, except when it is the root: "\\file" keeps "\\" and
// "C:\\file" keeps "C:\\", while "C:\\dir\\file" loses its last one and "dir\\" loses its trailing
// one.
INSTANTIATE_TEST_SUITE_P(Paths, RemoveNameFromPathTable,
                         ::testing::ValuesIn(std::vector<RemoveNameCase>{
                             {"file", ""},
                             {"\\file", "\\"},
                             {"C:file", "C:"},
                             {"C:\\file", "C:\\"},
                             {"C:\\dir\\file", "C:\\dir"},
                             {"dir\\", "dir"},
                             {"dir/sub/file", "dir/sub"},
                             {"", ""},
                         }));

// With lead bytes in effect the '\' inside SJIS_BS is a trail byte, so the cut happens at the real
// separator after "dir" and the whole double-byte name goes.
TEST(RemoveNameFromPath, DoubleByteTrailIsNotCut) {
  ShiftJisLeadBytes dbcs;
  char path[] = "dir\\" SJIS_BS "x";
  RemoveNameFromPath(path);
  EXPECT_STREQ(path, "dir");
}

// AddEndSlash appends '\' only when the last character is not one already and the buffer has room
// for it and the terminator; "abc" in 4 bytes is refused and left unchanged, while "" in 2 bytes
// becomes "\\".
TEST(AddEndSlash, AppendsOnceAndOnlyWithRoom) {
  char path[8] = "dir";
  EXPECT_TRUE(AddEndSlash(path, sizeof(path)));
  EXPECT_STREQ(path, "dir\\");
  EXPECT_TRUE(AddEndSlash(path, sizeof(path)));
  EXPECT_STREQ(path, "dir\\") << "already ends in a backslash";
  char empty[2] = "";
  EXPECT_TRUE(AddEndSlash(empty, sizeof(empty)));
  EXPECT_STREQ(empty, "\\");
  char full[4] = "abc";
  EXPECT_FALSE(AddEndSlash(full, sizeof(full)));
  EXPECT_STREQ(full, "abc");
  char slash[8] = "dir/";
  EXPECT_TRUE(AddEndSlash(slash, sizeof(slash)));
  EXPECT_STREQ(slash, "dir/\\") << "only a backslash counts";
  // Under Shift-JIS the final '\' of SJIS_BS is a trail byte, so the name does not end in a
  // separator and one is appended, using 5 of the 8 bytes.
  ShiftJisLeadBytes dbcs;
  char trail[8] = "a" SJIS_BS;
  EXPECT_TRUE(AddEndSlash(trail, sizeof(trail)));
  EXPECT_STREQ(trail, "a" SJIS_BS "\\") << "a trail byte '\\' is not a separator";
}

// IsDiskLetter looks only at the first two characters, a letter of either case followed by ':'; a
// digit, a missing colon, the empty string or a UNC start all fail.
TEST(IsDiskLetter, LetterAndColon) {
  EXPECT_TRUE(IsDiskLetter("C:"));
  EXPECT_TRUE(IsDiskLetter("c:\\x"));
  EXPECT_FALSE(IsDiskLetter("1:"));
  EXPECT_FALSE(IsDiskLetter("CD"));
  EXPECT_FALSE(IsDiskLetter(""));
  EXPECT_FALSE(IsDiskLetter("\\\\s"));
}

struct RootCase {
  const char *path;
  const char *root;
};

class GetPathRootTable : public ::testing::TestWithParam<RootCase> {};

// A drive root always ends in a separator, so "d:file" gives "d:\\"; a UNC root needs both server
// and share and ends in a separator only when the path has one after the share; anything else,
// "\\dir" included, gives "".
TEST_P(GetPathRootTable, DriveOrShare) {
  const RootCase &c = GetParam();
  char out[kNameBufferSize];
  GetPathRoot(c.path, out, sizeof(out));
  EXPECT_STREQ(out, c.root) << c.path;
}

INSTANTIATE_TEST_SUITE_P(Paths, GetPathRootTable,
                         ::testing::ValuesIn(std::vector<RootCase>{
                             {"C:\\dir\\file", "C:\\"},
                             {"d:file", "d:\\"},
                             {"\\\\server\\share\\dir\\file", "\\\\server\\share\\"},
                             {"\\\\server\\share", "\\\\server\\share"},
                             {"\\\\server", ""},
                             {"\\dir", ""},
                             {"dir\\file", ""},
                             {"", ""},
                         }));

// With a null destination the conversion is done in place and the name itself is returned; with a
// destination the source stays as it is and dest is returned.
TEST(UnixSlashToDos, InPlaceCopyAndTooLong) {
  char name[] = "a/b\\c/";
  EXPECT_EQ(UnixSlashToDos(name, nullptr, 0), name);
  EXPECT_STREQ(name, "a\\b\\c\\");

  char source[] = "x/y";
  char dest[8];
  EXPECT_EQ(UnixSlashToDos(source, dest, sizeof(dest)), dest);
  EXPECT_STREQ(dest, "x\\y");
  EXPECT_STREQ(source, "x/y") << "the source stays";

  // "x/y" needs 4 bytes with its terminator, so the 3-byte buffer gets the empty string instead of
  // a cut copy.
  char small[3] = "zz";
  EXPECT_EQ(UnixSlashToDos(source, small, sizeof(small)), small);
  EXPECT_STREQ(small, "") << "a source that does not fit gives the empty string";

  // Under Shift-JIS, 0x95 takes the '/' after it as its trail byte, so only the later '/' is
  // converted.
  ShiftJisLeadBytes dbcs;
  char dbcsName[] = "\x95/a/b";  // 0x95 0x2F is one (invalid) double-byte character
  UnixSlashToDos(dbcsName, nullptr, 0);
  EXPECT_STREQ(dbcsName, "\x95/a\\b");
}

// The wide form converts every '/' unit; no lead-byte state applies.
TEST(UnixSlashToDosW, Units) {
  std::u16string s = u"a/b/c";
  UnixSlashToDosW(&s[0], nullptr, 0);
  EXPECT_EQ(s, u"a\\b\\c");
}

// nameW may be null to test the narrow name alone; truncatedW is only checked when nameW is given.
struct VersionCase {
  const char *name;
  const char16_t *nameW;  // may be null
  int version;
  const char *truncated;
  const char16_t *truncatedW;
};

class ParseVersionFileNameTable : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ParseVersionFileNameTable, NumberAfterTheLastSemicolon) {
  const VersionCase &c = GetParam();
  char name[kNameBufferSize];
  snprintf(name, sizeof(name), "%s", c.name);
  std::u16string wide = c.nameW != nullptr ? c.nameW : u"";
  // The same buffers are parsed twice: first without truncating, which must leave the narrow name
  // as it was, then with truncating, which must give the same version and cut the names.
  EXPECT_EQ(ParseVersionFileName(name, c.nameW != nullptr ? &wide[0] : nullptr, false), c.version);
  EXPECT_STREQ(name, c.name) << "without truncate nothing changes";
  EXPECT_EQ(ParseVersionFileName(name, c.nameW != nullptr ? &wide[0] : nullptr, true), c.version);
  EXPECT_STREQ(name, c.truncated);
  if (c.nameW != nullptr) {
    EXPECT_EQ(std::u16string(wide.c_str()), c.truncatedW);
  }
}

// The version is read from the digits after the last ';' ("a;1;25x" gives 25) and is 0 when none
// follow; the wide name is used only when the narrow one gives 0 ("a;x" with u"a;7" gives 7, "a;2"
// gives 2); truncating cuts each name at its own last ';' and leaves a name without one alone, as
// "plain" and u"nothing" show.
INSTANTIATE_TEST_SUITE_P(
    Names, ParseVersionFileNameTable,
    ::testing::ValuesIn(std::vector<VersionCase>{
        {"file.txt;3", nullptr, 3, "file.txt", nullptr},
        {"file.txt", nullptr, 0, "file.txt", nullptr},
        {"a;1;25x", nullptr, 25, "a;1", nullptr},
        {"a;", nullptr, 0, "a", nullptr},
        {"a;x", u"a;7", 7, "a", u"a"},
        {"a;2", u"a;7", 2, "a", u"a"},
        {"plain", u"wide;4", 4, "plain", u"wide"},
        {"a;1", u"nothing", 1, "a", u"nothing"},
    }));

// Under Shift-JIS the ';' after 0x95 belongs to that character, so the name has no suffix: the
// result is 0 and truncating changes nothing.
TEST(ParseVersionFileName, SemicolonAsTrailByteIsNotTheSuffix) {
  ShiftJisLeadBytes dbcs;
  char name[] = "a\x95;5";  // 0x95 0x3B: one character (invalid trail), no suffix
  EXPECT_EQ(ParseVersionFileName(name, nullptr, true), 0);
  EXPECT_STREQ(name, "a\x95;5");
}

}  // namespace
