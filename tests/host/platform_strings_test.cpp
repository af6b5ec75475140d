// The program's own string and memory functions: the cases where they differ from
// their C namesakes (StrNCpy never pads nor terminates a cut copy, the comparisons are
// equality tests, StrChr never finds the terminator), the overlap rule of MemMove,
// the word-sized fast paths of MemCpy and MemSet at every length and alignment, and
// the multi-byte stepping rule.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/strings.h"

namespace {

TEST(StrNCpy, StopsAfterTheTerminatorAndNeverPads) {
  char dest[8];
  memset(dest, 'x', sizeof(dest));
  StrNCpy(dest, "ab", 6);
  EXPECT_EQ(std::string(dest, 4), std::string("ab\0x", 4)) << "no padding after the terminator";
}

TEST(StrNCpy, CopyCutAtNIsNotTerminated) {
  char dest[8];
  memset(dest, 'x', sizeof(dest));
  StrNCpy(dest, "abc", 3);  // n equal to the source length
  EXPECT_EQ(std::string(dest, 4), "abcx");
  memset(dest, 'x', sizeof(dest));
  StrNCpy(dest, "abc", 4);
  EXPECT_EQ(std::string(dest, 5), std::string("abc\0x", 5));
}

TEST(WcsNCpy, StopsAfterTheTerminator) {
  wchar dest[6] = {9, 9, 9, 9, 9, 9};
  WcsNCpy(dest, u"ab", 5);
  EXPECT_EQ(dest[2], 0);
  EXPECT_EQ(dest[3], 9);
  WcsNCpy(dest, u"xyz", 2);
  EXPECT_EQ(dest[0], u'x');
  EXPECT_EQ(dest[1], u'y');
  EXPECT_EQ(dest[2], 0) << "untouched from before";
}

struct EqualityCase {
  const char *a;
  const char *b;
  size_t n;
  int strCmp;
  int strNCmp;
};

class EqualityTests : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(EqualityTests, AnyDifferenceIsMinusOne) {
  const EqualityCase &c = GetParam();
  EXPECT_EQ(StrCmp(c.a, c.b), c.strCmp);
  EXPECT_EQ(StrNCmp(c.a, c.b, c.n), c.strNCmp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EqualityTests,
    ::testing::Values(EqualityCase{"a", "b", 1, -1, -1}, EqualityCase{"b", "a", 1, -1, -1},
                      EqualityCase{"abc", "abc", 9, 0, 0}, EqualityCase{"abc", "abd", 2, -1, 0},
                      EqualityCase{"ab", "abc", 2, -1, 0}, EqualityCase{"abc", "ab", 3, -1, -1},
                      EqualityCase{"", "", 0, 0, 0}, EqualityCase{"\xe9", "e", 1, -1, -1}));

TEST(MemCmp, EqualityTestOverBytesIncludingZeros) {
  EXPECT_EQ(MemCmp("a\0b", "a\0b", 3), 0);
  EXPECT_EQ(MemCmp("a\0b", "a\0c", 3), -1);
  EXPECT_EQ(MemCmp("b", "a", 1), -1);
  EXPECT_EQ(MemCmp("x", "y", 0), 0);
}

TEST(StrChr, NeverFindsTheTerminator) {
  const char *s = "a/b/c";
  EXPECT_EQ(StrChr(s, '/'), s + 1);
  EXPECT_EQ(StrRChr(s, '/'), s + 3);
  EXPECT_EQ(StrChr(s, 0), nullptr);
  EXPECT_EQ(StrRChr(s, 0), nullptr);
  EXPECT_EQ(StrChr(s, 'x'), nullptr);
  const char *high = "a\xe9";
  EXPECT_EQ(StrChr(high, 0xE9), high + 1) << "an int above 127 matches its byte";
  const char *t = "abc:d/e";
  EXPECT_EQ(StrPBrk(t, "/:"), t + 3);
  EXPECT_EQ(StrPBrk(t, "xy"), nullptr);
  const wchar *w = u"a\\b\\c";
  EXPECT_EQ(WcsChr(w, u'\\'), w + 1);
  EXPECT_EQ(WcsRChr(w, u'\\'), w + 3);
  EXPECT_EQ(WcsChr(w, 0), nullptr);
  EXPECT_EQ(WcsPBrk(w, u"c"), w + 4);
}

TEST(MemMove, OverlapsInBothDirections) {
  char buffer[16];
  memcpy(buffer, "0123456789", 11);
  MemMove(buffer + 2, buffer, 6);  // source below the destination: backward
  EXPECT_STREQ(buffer, "0101234589");
  memcpy(buffer, "0123456789", 11);
  MemMove(buffer, buffer + 2, 6);  // source above: forward
  EXPECT_STREQ(buffer, "2345676789");
}

// The word loops and the byte tails together: every length up to three words at
// every offset, checked against the C library, never touching a byte outside.
TEST(MemCpyMemSet, EveryLengthAndAlignment) {
  std::vector<unsigned char> source(64), dest(64), expected(64);
  for (size_t i = 0; i < source.size(); i++) source[i] = static_cast<unsigned char>(i * 7 + 1);
  for (size_t offset = 0; offset < 8; offset++) {
    for (size_t length = 0; length <= 3 * sizeof(size_t) + 1; length++) {
      std::fill(dest.begin(), dest.end(), 0xEE);
      expected = dest;
      memcpy(&expected[offset + 1], &source[offset], length);
      EXPECT_EQ(MemCpy(&dest[offset + 1], &source[offset], length), &dest[offset + 1]);
      EXPECT_EQ(dest, expected) << "MemCpy offset " << offset << " length " << length;

      std::fill(dest.begin(), dest.end(), 0xEE);
      expected = dest;
      memset(&expected[offset], 0xA5, length);
      MemSet(&dest[offset], 0x1A5, length);  // only the low byte counts
      EXPECT_EQ(dest, expected) << "MemSet offset " << offset << " length " << length;
    }
  }
}

TEST(AToI, DecimalDigitsFromTheStartWithWrapAround) {
  EXPECT_EQ(AToI("123abc"), 123);
  EXPECT_EQ(AToI(" 12"), 0) << "no white space";
  EXPECT_EQ(AToI("-5"), 0) << "no sign";
  EXPECT_EQ(AToI(""), 0);
  EXPECT_EQ(AToI("4294967297"), 1) << "32-bit wrap-around";
  EXPECT_EQ(AToI("2147483648"), static_cast<int>(0x80000000u));
  EXPECT_EQ(WToI(u"42x"), 42);
  EXPECT_EQ(WToI(u"4294967306"), 10);
  EXPECT_TRUE(IsDigit('0'));
  EXPECT_TRUE(IsDigit('9'));
  EXPECT_FALSE(IsDigit('a'));
  EXPECT_FALSE(IsDigit(0x660));  // ARABIC-INDIC DIGIT ZERO is not a digit here
}

TEST(StrCat, AppendsNarrowAndWide) {
  char narrow[16];
  StrCpy(narrow, "ab");
  EXPECT_STREQ(StrCat(narrow, "cd"), "abcd");
  EXPECT_EQ(StrLen(narrow), 4u);
  wchar wide[16];
  WcsCpy(wide, u"ab");
  WcsCat(wide, u"cd");
  EXPECT_EQ(std::u16string(wide), u"abcd");
  EXPECT_EQ(WcsLen(wide), 4u);
}

TEST(NullToEmpty, GivesAnEmptyStringForNull) {
  EXPECT_STREQ(NullToEmpty(static_cast<const char *>(nullptr)), "");
  EXPECT_EQ(NullToEmpty(static_cast<const wchar *>(nullptr))[0], 0);
  const char *s = "x";
  EXPECT_EQ(NullToEmpty(s), s);
}

// SPrintf formats like wvsprintfA, which writes at most 1024 bytes: longer results
// are cut to 1023 characters and terminated.
TEST(SPrintf, FormatsAndIsCappedAt1024Bytes) {
  char buffer[2048];
  EXPECT_EQ(SPrintf(buffer, "%s=%d %u %x", "n", -5, 7u, 255u), 9);
  EXPECT_STREQ(buffer, "n=-5 7 ff");
  std::string longText(1500, 'q');
  memset(buffer, 'z', sizeof(buffer));
  EXPECT_EQ(SPrintf(buffer, "%s", longText.c_str()), 1023);
  EXPECT_EQ(StrLen(buffer), 1023u);
  EXPECT_EQ(buffer[1024], 'z') << "nothing written past 1024 bytes";
}

// Tests that simulate a double-byte ANSI code page by filling the table the way
// InitLeadByteTable would on such a system, and restore the host's afterwards.
class MultiByteRule : public ::testing::Test {
 protected:
  void SetUp() override { saved = leadByteTable; }
  void TearDown() override { leadByteTable = saved; }
  void UseShiftJisLeadBytes() {
    for (int b = 0; b < 256; b++)
      leadByteTable.isLeadByte[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    leadByteTable.isMultiByte = true;
  }
  LeadByteTable saved;
};

TEST_F(MultiByteRule, HostTableIsSingleByte) {
  InitLeadByteTable();
  EXPECT_FALSE(leadByteTable.isMultiByte);
  const char *s = "\x95\\x";
  EXPECT_EQ(CharNextDbcs(s), s + 1) << "a single-byte code page always steps one byte";
  EXPECT_EQ(StrChrDbcs(s, '\\'), s + 1);
}

TEST_F(MultiByteRule, TrailByteIsNeverASeparator) {
  UseShiftJisLeadBytes();
  // 0x95 0x5C is one double-byte character whose trail byte equals '\'.
  const char *s = "a\x95\\b\\c";
  EXPECT_EQ(CharNextDbcs(s), s + 1);
  EXPECT_EQ(CharNextDbcs(s + 1), s + 3);
  EXPECT_EQ(StrChrDbcs(s, '\\'), s + 4);
  EXPECT_EQ(StrRChrDbcs(s, '\\'), s + 4);
  EXPECT_EQ(StrRChrDbcs("\x95\\", '\\'), nullptr);
}

TEST_F(MultiByteRule, LeadByteBeforeTheTerminatorIsOneCharacter) {
  UseShiftJisLeadBytes();
  const char *s = "a\x95";
  EXPECT_EQ(CharNextDbcs(s + 1), s + 2) << "stepping never passes the terminator";
  EXPECT_EQ(CharNextDbcs(s + 2), s + 2) << "the terminator is not passed";
  EXPECT_EQ(StrChrDbcs(s, 0x95), s + 1);
  EXPECT_EQ(IsLeadByte(0x95), true);
  leadByteTable.isMultiByte = false;
  EXPECT_EQ(IsLeadByte(0x95), false) << "the table counts only on a multi-byte code page";
}

// The host compares UTF-8 by code point with the letters of Latin-1, Latin
// Extended-A, Greek and Cyrillic folded; the result is negative, 0 or positive.
struct CompareCase {
  const char *a;
  const char *b;
  int sign;
};

class IgnoreCaseCompare : public ::testing::TestWithParam<CompareCase> {};

int Sign(int x) { return (x > 0) - (x < 0); }

TEST_P(IgnoreCaseCompare, StrICompSign) {
  const CompareCase &c = GetParam();
  EXPECT_EQ(Sign(StrIComp(c.a, c.b)), c.sign) << c.a << " / " << c.b;
  EXPECT_EQ(Sign(StrIComp(c.b, c.a)), -c.sign) << "antisymmetric";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoreCaseCompare,
    ::testing::Values(CompareCase{"Setup.EXE", "setup.exe", 0}, CompareCase{"a", "b", -1},
                      CompareCase{"abc", "ab", 1}, CompareCase{"", "", 0},
                      CompareCase{"\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9", 0},   // ÉTÉ / été
                      CompareCase{"\xc5\xbd", "\xc5\xbe", 0},                     // Ž / ž
                      CompareCase{"\xc4\xb9", "\xc4\xba", 0},                     // Ĺ / ĺ
                      CompareCase{"\xce\xa3", "\xcf\x83", 0},                     // Σ / σ
                      CompareCase{"\xd0\x96", "\xd0\xb6", 0},                     // Ж / ж
                      CompareCase{"\xc5\xb8", "\xc3\xbf", 0},                     // Ÿ / ÿ
                      CompareCase{"\xc3\x97", "\xc3\xb7", -1},                    // × is no letter
                      CompareCase{"\xe9", "\xc3\xa9", 1},                         // stray byte
                      CompareCase{"\xe9", "\xe8", 1}));

TEST(StrNIComp, ComparesAtMostNBytesAndStopsAtTheTerminator) {
  EXPECT_EQ(StrNIComp("README.txt", "readme.doc", 6), 0);
  EXPECT_NE(StrNIComp("README.txt", "readme.doc", 8), 0);
  EXPECT_NE(StrNIComp("ab", "abc", 5), 0) << "the shorter string ends at its terminator";
  EXPECT_EQ(StrNIComp("x", "y", 0), 0);
}

}  // namespace
