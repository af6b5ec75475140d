// The Win32 backend of the platform core under Wine: the process heap, the code-page
// conversions of the system, CompareStringA, wvsprintfA's limit, the lead-byte table,
// and TimeStamp over the system's time conversions.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/charset.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "platform/system_version.h"
#include "platform/time_stamp.h"

namespace {

// The high half is widened to 64 bits unsigned before the shift, so its top bit cannot spread into
// the lower half.
int64 Ticks(const FILETIME &time) {
  return static_cast<int64>((static_cast<uint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME FromTicks(int64 ticks) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64>(ticks) >> 32);
  return time;
}

// Realloc of null allocates; HeapSize then shows the grown block lies in the process heap at
// exactly the size asked.
TEST(Win32Memory, ReallocKeepsContents) {
  char *block = static_cast<char *>(Realloc(nullptr, 3));
  ASSERT_NE(block, nullptr);
  memcpy(block, "abc", 3);
  block = static_cast<char *>(Realloc(block, 100000));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(memcmp(block, "abc", 3), 0);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, block), 100000u) << "a block of the process heap";
  Free(block);
  EXPECT_EQ(Alloc(static_cast<size_t>(-1) / 2), nullptr) << "the heap refuses";
}

// The table is only filled by InitLeadByteTable, so it is built first and then compared with
// IsDBCSLeadByte for every byte value.
TEST(Win32Charset, LeadByteTableOfTheAnsiCodePage) {
  InitLeadByteTable();
  CPINFO info;
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  EXPECT_EQ(leadByteTable.isMultiByte, info.MaxCharSize > 1);
  for (int b = 0; b < 256; b++)
    EXPECT_EQ(leadByteTable.isLeadByte[b], IsDBCSLeadByte(static_cast<BYTE>(b)) != FALSE) << b;
}

TEST(Win32Charset, WideAndAnsiRoundTrip) {
  char narrow[64];
  ASSERT_TRUE(WideToChar(u"Setup-1.exe", narrow, sizeof(narrow)));
  EXPECT_STREQ(narrow, "Setup-1.exe");
  wchar wide[64];
  ASSERT_TRUE(CharToWide(narrow, wide, 64));
  EXPECT_EQ(std::u16string(wide), u"Setup-1.exe");
  // The accented pairs hold only for ANSI code page 1252, so other systems run just the plain
  // names.
  if (GetACP() == 1252) {
    ASSERT_TRUE(WideToChar(u"caf\u00E9", narrow, sizeof(narrow)));
    EXPECT_STREQ(narrow, "caf\xE9");
    ASSERT_TRUE(CharToWide("\xE9t\xE9", wide, 64));
    EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");
  }
}

TEST(Win32Charset, TooSmallDestinationFailsTerminated) {
  char narrow[4];
  memset(narrow, 'x', sizeof(narrow));
  EXPECT_FALSE(WideToChar(u"abcdef", narrow, sizeof(narrow)));
  EXPECT_EQ(narrow[3], 0) << "terminated within the buffer";
  // Filled with 9 so that a zero at the last place must have been written by the failing call.
  wchar wide[3] = {9, 9, 9};
  EXPECT_FALSE(CharToWide("abcdef", wide, 3));
  EXPECT_EQ(wide[2], 0);
}

TEST(Win32Charset, OemConversions) {
  char buffer[16] = "Name-1.TXT";
  OemToAnsi(buffer, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "Name-1.TXT");
  AnsiToOem(buffer, buffer);
  EXPECT_STREQ(buffer, "Name-1.TXT");
  EXPECT_EQ(ToUpperOem('q'), 'Q');
  EXPECT_EQ(ToUpperOem('7'), '7');
  // These fixed byte pairs are only right for OEM page 437 together with ANSI page 1252, hence the
  // guard.
  if (GetOEMCP() == 437 && GetACP() == 1252) {
    char accented[8] = "caf\x82";
    OemToAnsi(accented, accented, sizeof(accented));
    EXPECT_STREQ(accented, "caf\xE9");
    EXPECT_STREQ(OemToAnsiStatic("\x82t\x82"), "\xE9t\xE9");
    EXPECT_EQ(ToUpperOem(0x82), 0x90);
  }
  char cut[4];
  OemToAnsi("abcdefgh", cut, sizeof(cut));
  EXPECT_STREQ(cut, "abc") << "a longer source is cut to the destination";
}

TEST(Win32Strings, CompareIgnoringCase) {
  EXPECT_EQ(StrIComp("Setup.EXE", "setup.exe"), 0);
  EXPECT_LT(StrIComp("a", "B"), 0);
  EXPECT_GT(StrIComp("b", "A"), 0);
  // Six characters cover "README" against "readme"; eight reach ".t" against ".d".
  EXPECT_EQ(StrNIComp("README.txt", "readme.doc", 6), 0);
  EXPECT_NE(StrNIComp("README.txt", "readme.doc", 8), 0);
  EXPECT_NE(StrNIComp("ab", "abc", 100), 0) << "a short string is compared up to its end";
}

TEST(Win32Strings, SPrintfIsWvsprintfWithItsLimit) {
  char buffer[2048];
  // "n -5 7 ff z" is 11 characters, the count SPrintf returns.
  EXPECT_EQ(SPrintf(buffer, "%s %d %u %x %c", "n", -5, 7u, 255u, 'z'), 11);
  EXPECT_STREQ(buffer, "n -5 7 ff z");
  std::string longText(1500, 'q');
  // Bytes still 'z' afterwards were never written, which the check beyond the 1024 bytes the call
  // may write relies on.
  memset(buffer, 'z', sizeof(buffer));
  EXPECT_EQ(SPrintf(buffer, "%s", longText.c_str()), 1023) << "the length of what was stored";
  EXPECT_EQ(StrLen(buffer), 1023u);
  EXPECT_EQ(buffer[1025], 'z') << "wvsprintfA writes at most 1024 bytes";
}

TEST(Win32TimeStamp, RemainderAndCarryRoundTrip) {
  // 2020-06-15 12:00:00 UTC plus half a second, and a second that crosses a 2^32 tick
  // boundary.
  SYSTEMTIME system = {2020, 6, 1, 15, 12, 0, 0, 0};
  FILETIME whole;
  ASSERT_TRUE(SystemTimeToFileTime(&system, &whole));
  int64 base = Ticks(whole);
  // wrap steps in whole seconds from base until its low 32 bits lie within one second of
  // overflowing; the last case is then the tick where the low word turns to zero.
  int64 wrap = base;
  while ((wrap & 0xFFFFFFFF) <= 0xFFFFFFFFLL - 10000000) wrap += 10000000;
  const int64 cases[] = {base + 5000000, wrap, wrap + 9999999,
                         wrap + (0x100000000LL - (wrap & 0xFFFFFFFF))};
  for (int64 ticks : cases) {
    TimeStamp stamp;
    stamp.SetFromFileTime(FromTicks(ticks));
    // remainder is the part below a whole second; base is a whole second, so base + 5000000 leaves
    // 5000000.
    EXPECT_EQ(stamp.remainder, static_cast<uint32>(ticks % 10000000));
    FILETIME back;
    stamp.GetFileTime(&back);
    EXPECT_EQ(Ticks(back), ticks);
  }
}

TEST(Win32TimeStamp, YearDayWeekDayAndInvalidFields) {
  // 2000-03-01 follows 31 days of January and 29 of February, giving the 60 expected as yearDay;
  // it was a Wednesday, weekDay 3 counting Sunday as 0.
  SYSTEMTIME system = {2000, 3, 0, 1, 12, 0, 0, 0};
  FILETIME local, utc;
  ASSERT_TRUE(SystemTimeToFileTime(&system, &local));
  // Local time is turned into UTC before SetFromFileTime, so the hour coming back as 12 shows the
  // stamp holds local time.
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  TimeStamp stamp;
  stamp.SetFromFileTime(utc);
  EXPECT_EQ(stamp.year, 2000u);
  EXPECT_EQ(stamp.yearDay, 60u);
  EXPECT_EQ(stamp.weekDay, 3u);
  EXPECT_EQ(stamp.hour, 12u);

  stamp.SetDos(0);
  EXPECT_EQ(stamp.GetRaw(), 0) << "month 0 names no time";
  TimeStamp unset;
  // Year 20 after 1980, month 1, day 1: a valid stamp, newer than one never set.
  stamp.SetDos((20u << 25) | (1u << 21) | (1u << 16));
  EXPECT_TRUE(stamp.IsNewer(unset));
}

}  // namespace
