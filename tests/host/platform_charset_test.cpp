// Character-set conversions: Utf8ToWide's stopping rules, the raw UTF-16 byte forms,
// and the host backend's mappings (ANSI = UTF-8 with invalid bytes kept, OEM = code
// page 437, whose table is checked against the C library's iconv).
#include <gtest/gtest.h>
#include <iconv.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/strings.h"

namespace {

struct Utf8Case {
  const char *name;
  std::string source;
  size_t destSize;
  std::u16string expected;
};

class Utf8ToWideCases : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToWideCases, DecodesUntilTheFirstInvalidSequenceOrTheEndOfRoom) {
  const Utf8Case &c = GetParam();
  // Four spare units past destSize are filled with 0x7777, so a write beyond the allowed room
  // changes a sentinel; the u16string below reads up to the terminator that Utf8ToWide must place
  // inside the room.
  std::vector<wchar> dest(c.destSize + 4, 0x7777);
  Utf8ToWide(c.source.c_str(), dest.data(), c.destSize);
  EXPECT_EQ(std::u16string(dest.data()), c.expected);
  EXPECT_EQ(dest[c.destSize], 0x7777) << "nothing written past destSize";
}

// Worked rows: F0 9F 98 80 is U+1F600, and 0x1F600 - 0x10000 = 0xF600 gives 0xD800 + (0xF600 >>
// 10) = 0xD83D and 0xDC00 + (0xF600 & 0x3FF) = 0xDE00. F4 90 80 80 would be 0x110000, one past
// U+10FFFF, so decoding stops before it. The overlong C0 AF carries the bits 0x2F, '/', and ED A0
// 80 carries 0xD800; both are kept as decoded. With destSize 3, 'a' and the terminator leave one
// unit, which is too few for a pair.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8ToWideCases,
    ::testing::Values(
        Utf8Case{"TwoByteSequence", "\x41\xC3\xA9\x42", 16, u"\x41\xE9\x42"},
        Utf8Case{"StrayContinuationStops", "\x41\x80\x42", 16, u"\x41"},
        Utf8Case{"FourByteSequenceToPair", "\xF0\x9F\x98\x80", 16, u"\xD83D\xDE00"},
        Utf8Case{"RoomForTwoOfThree", "abc", 3, u"ab"},
        Utf8Case{"AboveU10FFFFStops", "a\xF4\x90\x80\x80z", 16, u"a"},
        Utf8Case{"U10FFFFIsKept", "\xF4\x8F\xBF\xBF", 16, u"\xDBFF\xDFFF"},
        Utf8Case{"PairNeedsTwoUnitsOfRoom", "a\xF0\x9F\x98\x80", 3, u"a"},
        Utf8Case{"ThreeByteSequence", "\xE2\x82\xAC!", 16, u"\x20AC!"},
        Utf8Case{"TruncatedAtTheEnd", "x\xE2\x82", 16, u"x"},
        Utf8Case{"MissingSecondContinuation", "x\xE2\x82y", 16, u"x"},
        Utf8Case{"FiveByteLeadStops", "x\xF8\x88\x80\x80\x80", 16, u"x"},
        Utf8Case{"OverlongDecodesToItsBits", "\xC0\xAF", 16, u"/"},
        Utf8Case{"EncodedSurrogateDecodesToItsBits", "\xED\xA0\x80", 16, u"\xD800"},
        Utf8Case{"OnlyTheTerminatorFits", "abc", 1, u""},
        Utf8Case{"Empty", "", 4, u""}),
    [](const ::testing::TestParamInfo<Utf8Case> &info) { return info.param.name; });

TEST(Utf8ToWide, ZeroDestSizeWritesNothing) {
  wchar dest[1] = {0x7777};
  Utf8ToWide("abc", dest, 0);
  EXPECT_EQ(dest[0], 0x7777);
}

TEST(WideToRaw, LowByteFirstStoppingAfterTheTerminator) {
  byte raw[10];
  memset(raw, 0xEE, sizeof(raw));
  // The string has two units plus its terminator, three in all, each stored low byte first. The
  // limit of 5 units is never reached, so bytes 6 and 7 keep the 0xEE fill: nothing is padded.
  WideToRaw(u"\x1234" u"A", raw, 5);
  const byte expected[] = {0x34, 0x12, 0x41, 0x00, 0x00, 0x00, 0xEE, 0xEE};
  EXPECT_EQ(memcmp(raw, expected, sizeof(expected)), 0);
  memset(raw, 0xEE, sizeof(raw));
  WideToRaw(u"ABC", raw, 2);
  // With n = 2 only 'A' and 'B' are stored, in bytes 0 to 3. raw[3] is the high byte of 'B', and
  // no terminator follows it.
  EXPECT_EQ(raw[3], 0x00);
  EXPECT_EQ(raw[4], 0xEE) << "at most n units";

  wchar back[5] = {9, 9, 9, 9, 9};
  const byte source[] = {0x34, 0x12, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00};
  // The source holds the little-endian units 0x1234, 0x41, 0 and 0x42; copying stops with the zero
  // unit, so 0x42 never reaches back[3].
  RawToWide(source, back, 4);
  EXPECT_EQ(back[0], 0x1234);
  EXPECT_EQ(back[1], 0x41);
  EXPECT_EQ(back[2], 0);
  EXPECT_EQ(back[3], 9) << "stops after the zero unit";
  RawToWide(source, back, 1);
  EXPECT_EQ(back[1], 0x41) << "at most n units";
}

// The host's OEM table against the C library's own code page 437.
TEST(HostOemCodePage, IsCodePage437) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "iconv has no CP437";
  // Byte 0 is left out: as the first byte of a C string it would be the terminator.
  for (int b = 1; b < 256; b++) {
    char in[2] = {static_cast<char>(b), 0};
    char expected[8] = {};
    char *inPtr = in, *outPtr = expected;
    // One byte of expected is held back from iconv, so the zero-filled array stays terminated for
    // the string comparison.
    size_t inLeft = 1, outLeft = sizeof(expected) - 1;
    ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << b;
    char actual[8];
    OemToAnsi(in, actual, sizeof(actual));
    EXPECT_STREQ(actual, expected) << "OEM byte " << b;
    char oem[8];
    AnsiToOem(actual, oem);
    EXPECT_EQ(static_cast<byte>(oem[0]), b) << "round trip of OEM byte " << b;
    EXPECT_EQ(oem[1], 0);
  }
  iconv_close(cd);
}

TEST(OemToAnsi, InPlaceExpansionIsCutAtAWholeCharacter) {
  // In place, the three OEM bytes grow to 1 + 3 + 2 = 6 UTF-8 bytes plus the terminator, which
  // fits in the 8 bytes.
  char buffer[8] = "a\xB0\x82";  // a, LIGHT SHADE (3 bytes), e acute (2 bytes)
  OemToAnsi(buffer, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "a\xE2\x96\x91\xC3\xA9");
  char cut[8] = "\xB0\xB0\xB0";
  // A third LIGHT SHADE would need bytes 7 to 9, past the size of 7, so it is dropped whole rather
  // than leaving one or two of its bytes.
  OemToAnsi(cut, cut, 7);  // room for two 3-byte characters and the terminator
  EXPECT_STREQ(cut, "\xE2\x96\x91\xE2\x96\x91");
  EXPECT_STREQ(OemToAnsiStatic("Caf\x82"), "Caf\xC3\xA9");
}

TEST(OemToAnsi, FullNameBufferNeverOverflows) {
  std::vector<char> name(kNameBufferSize + 16, 'z');
  memset(name.data(), 0xB0, kNameBufferSize - 1);
  name[kNameBufferSize - 1] = 0;
  OemToAnsi(name.data(), name.data());  // the default size is the name buffer's
  // The expected length is the largest multiple of three not above 1023, which is 1023 itself: 341
  // whole three-byte characters. A cut inside a character would leave a length that is not a
  // multiple of three.
  EXPECT_EQ(StrLen(name.data()), 1023u / 3 * 3);
  EXPECT_EQ(name[kNameBufferSize], 'z');
}

TEST(AnsiToOem, CharactersWithoutAPlaceBecomeQuestionMarks) {
  char buffer[32] = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xFF";  // été €, and a stray byte
  AnsiToOem(buffer, buffer);
  // The euro sign has no place in code page 437, and 0xFF can never start a UTF-8 sequence, so
  // each becomes one '?'.
  EXPECT_STREQ(buffer, "\x82t\x82 ??");
}

TEST(ToUpperOem, UppercaseWhereTheCodePageHasIt) {
  EXPECT_EQ(ToUpperOem('a'), 'A');
  EXPECT_EQ(ToUpperOem('Z'), 'Z');
  EXPECT_EQ(ToUpperOem(0x82), 0x90);  // é -> É
  EXPECT_EQ(ToUpperOem(0x84), 0x8E);  // ä -> Ä
  EXPECT_EQ(ToUpperOem(0xE5), 0xE4);  // σ -> Σ
  EXPECT_EQ(ToUpperOem(0xA0), 0xA0) << "á has no uppercase in code page 437";
  EXPECT_EQ(ToUpperOem(0xE1), 0xE1) << "ß stays";
  EXPECT_EQ(ToUpperOem('1'), '1');
}

TEST(WideToChar, RoundTripOfEveryKindOfCharacter) {
  const std::u16string text = u"a\u00E9\u20AC\U0001F600z";
  char narrow[32];
  ASSERT_TRUE(WideToChar(reinterpret_cast<const wchar *>(text.c_str()), narrow, sizeof(narrow)));
  EXPECT_STREQ(narrow, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  wchar wide[32];
  ASSERT_TRUE(CharToWide(narrow, wide, 32));
  EXPECT_EQ(std::u16string(wide), text);
}

// A byte name on disk that is not UTF-8 survives the trip to UTF-16 and back.
TEST(CharToWide, InvalidBytesSurviveTheRoundTrip) {
  // Here 0xE9 alone, the overlong C0 AF and the encoded surrogate ED A0 80 must all stay bytes for
  // the round trip to hold, whereas Utf8ToWide decodes the last two to their bits.
  const char *name = "caf\xE9\xC0\xAF\xED\xA0\x80.txt";
  wchar wide[32];
  ASSERT_TRUE(CharToWide(name, wide, 32));
  // An invalid byte becomes the unit 0xDC00 + byte, here 0xDC00 + 0xE9 = 0xDCE9, and WideToChar
  // turns such a unit back into the same byte.
  EXPECT_EQ(wide[3], 0xDCE9);
  char back[32];
  ASSERT_TRUE(WideToChar(wide, back, sizeof(back)));
  EXPECT_STREQ(back, name);
}

TEST(WideToChar, LoneSurrogatesOutsideTheByteRangeBecomeReplacementCharacters) {
  const wchar wide[] = {u'a', 0xD800, u'b', 0xDFFF, 0};
  char narrow[16];
  // 0xD800 and 0xDFFF are not 0xDC00 plus a byte value, so each becomes U+FFFD, whose UTF-8 form
  // is EF BF BD.
  ASSERT_TRUE(WideToChar(wide, narrow, sizeof(narrow)));
  EXPECT_STREQ(narrow, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(WideToChar, TooSmallDestinationFailsTerminatedAtAWholeCharacter) {
  char narrow[5];
  memset(narrow, 'x', sizeof(narrow));
  // "ab", the three-byte euro sign and a terminator need 6 bytes, one more than narrow has, so the
  // euro sign is left out whole and the call fails.
  EXPECT_FALSE(WideToChar(u"ab\u20AC", narrow, sizeof(narrow)));
  EXPECT_STREQ(narrow, "ab");
  wchar wide[3] = {9, 9, 9};
  // 'a', the two units of U+1F600 and a terminator need 4 units; with 3 the pair is dropped whole
  // and the terminator follows 'a'.
  EXPECT_FALSE(CharToWide("a\xF0\x9F\x98\x80", wide, 3));
  EXPECT_EQ(wide[0], u'a');
  EXPECT_EQ(wide[1], 0) << "a surrogate pair is never split";
  EXPECT_FALSE(WideToChar(u"a", narrow, 0));
}

}  // namespace
