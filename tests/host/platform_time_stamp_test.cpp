// TimeStamp: the DOS format, the sub-second remainder and its 32-bit carry, yearDay,
// the comparisons, and the host backend's calendar (checked against gmtime_r) and
// time zone (checked in a zone with daylight saving time).
#include "platform/time_stamp.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <random>
#include <string>

#include "platform/system_time.h"

namespace {

// FILETIME counts 100-nanosecond ticks, so one second is 10^7 ticks; every expected value in these
// tests is built from this and the epoch gap below.
constexpr int64 kTicksPerSecond = 10000000;
// Seconds from the FILETIME epoch, 1601-01-01, to the Unix epoch, 1970-01-01; adding it turns a
// time_t into seconds since 1601.
constexpr int64 kSecondsFrom1601To1970 = 11644473600LL;

// Splits a tick count into the two 32-bit words. The cast through uint64 keeps the bit pattern of
// values at or above 2^63, so 0x8000000000000000 gives a high word of 0x80000000 and a low word of
// 0.
FILETIME FromTicks(int64 ticks) {
  FILETIME time;
  time.dwLowDateTime = static_cast<uint32>(ticks);
  time.dwHighDateTime = static_cast<uint32>(static_cast<uint64>(ticks) >> 32);
  return time;
}

// Inverse of FromTicks: the high word is shifted up 32 bits and OR-ed with the low word, so
// comparisons see whole 64-bit tick counts.
int64 Ticks(const FILETIME &time) {
  return static_cast<int64>((static_cast<uint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// timegm reads the tm as UTC whatever TZ holds, and its seconds since 1970 are moved to the 1601
// epoch before scaling. For example, 1970-01-01 00:00:00 gives 11644473600 * 10^7 ticks.
int64 TicksOf(int year, int month, int day, int hour, int minute, int second) {
  tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return (static_cast<int64>(timegm(&t)) + kSecondsFrom1601To1970) * kTicksPerSecond;
}

// Runs a test in a given time zone and restores the old one.
class TimeZone : public ::testing::Test {
 protected:
  // The old TZ is copied into a std::string before setenv, because the pointer getenv returns need
  // not survive setenv. Each test then starts in UTC0, where local time equals UTC, so the hours
  // read from a stamp match those passed to TicksOf.
  void SetUp() override {
    const char *old = getenv("TZ");
    hadZone = old != nullptr;
    if (hadZone) oldZone = old;
    Use("UTC0");
  }
  // A TZ that was unset is restored as unset rather than as an empty string, which hadZone makes
  // possible; tzset makes the C library reread the restored zone.
  void TearDown() override {
    if (hadZone)
      setenv("TZ", oldZone.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // setenv alone does not change the zone rules the time functions have already loaded; the tzset
  // after it makes local-time conversions use the new zone.
  static void Use(const char *zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  bool hadZone = false;
  std::string oldZone;
};

// Central European time with its rules written out, so that no zone data is needed.
const char *const kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// Year field 0 means 1980, and month and day come out 0. The preset weekDay and yearDay show that
// SetDos leaves both untouched, while the nonzero remainder shows that it does clear the
// remainder.
TEST(TimeStampDos, ZeroIs1980WithMonthAndDayZero) {
  TimeStamp stamp;
  stamp.remainder = 77;
  stamp.weekDay = 4;
  stamp.yearDay = 9;
  stamp.SetDos(0);
  EXPECT_EQ(stamp.year, 1980u);
  EXPECT_EQ(stamp.month, 0u);
  EXPECT_EQ(stamp.day, 0u);
  EXPECT_EQ(stamp.hour + stamp.minute + stamp.second + stamp.remainder, 0u);
  EXPECT_EQ(stamp.weekDay, 4u) << "left as it was";
  EXPECT_EQ(stamp.yearDay, 9u) << "left as it was";
  EXPECT_EQ(stamp.GetDos(), 0u);
}

// The year field counts from 1980 and the seconds field holds half the second, so 127 gives 2107
// and 29 gives 58. The third value is 2024-02-29 (44 + 1980), a day that exists only in a leap
// year. Every value must come back bit for bit from GetDos.
TEST(TimeStampDos, FieldsAndRoundTrip) {
  // 2107-12-31 23:59:58, the last DOS time.
  const uint32 last = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  const uint32 values[] = {last, 0x21, (44u << 25) | (2u << 21) | (29u << 16), 0x5A8E6C3Du};
  for (uint32 value : values) {
    TimeStamp stamp;
    stamp.SetDos(value);
    EXPECT_EQ(stamp.GetDos(), value) << std::hex << value;
  }
  TimeStamp stamp;
  stamp.SetDos(last);
  EXPECT_EQ(stamp.year, 2107u);
  EXPECT_EQ(stamp.month, 12u);
  EXPECT_EQ(stamp.day, 31u);
  EXPECT_EQ(stamp.hour, 23u);
  EXPECT_EQ(stamp.minute, 59u);
  EXPECT_EQ(stamp.second, 58u);
}

// The 5-bit seconds field stores seconds / 2, so fields 0..31 give the even seconds 0..62. Going
// back, second 31 is stored as 31 / 2 = 15.
TEST(TimeStampDos, SecondsInTwoSecondSteps) {
  TimeStamp stamp;
  for (uint32 field = 0; field < 32; field++) {
    stamp.SetDos(field);
    EXPECT_EQ(stamp.second % 2, 0u);
    EXPECT_EQ(stamp.second, field * 2);
  }
  stamp.SetDos(0);
  stamp.second = 31;
  EXPECT_EQ(stamp.GetDos() & 0x1F, 15u) << "the lowest bit of an odd second is dropped";
}

// Gregorian rule: a year divisible by 4 is a leap year unless it is a century not divisible by
// 400. Hence 1900 and 2100 are not leap years, while 2000 and 1600 are.
TEST(TimeStamp, IsLeapYear) {
  EXPECT_FALSE(TimeStamp::IsLeapYear(1900));
  EXPECT_FALSE(TimeStamp::IsLeapYear(2100));
  EXPECT_FALSE(TimeStamp::IsLeapYear(2001));
  EXPECT_TRUE(TimeStamp::IsLeapYear(2000));
  EXPECT_TRUE(TimeStamp::IsLeapYear(2004));
  EXPECT_TRUE(TimeStamp::IsLeapYear(1600));
}

// Half a second is 5,000,000 ticks. It appears in remainder, not in second, and GetFileTime adds
// it back, so the round trip is exact. The Monday check shows that weekDay counts from Sunday as
// 0.
TEST_F(TimeZone, HalfSecondIsKeptAsRemainderAndRoundTrips) {
  FILETIME time = FromTicks(TicksOf(2020, 6, 15, 12, 0, 0) + kTicksPerSecond / 2);
  TimeStamp stamp;
  stamp.SetFromFileTime(time);
  EXPECT_EQ(stamp.year, 2020u);
  EXPECT_EQ(stamp.month, 6u);
  EXPECT_EQ(stamp.day, 15u);
  EXPECT_EQ(stamp.hour, 12u);
  EXPECT_EQ(stamp.minute, 0u);
  EXPECT_EQ(stamp.second, 0u);
  EXPECT_EQ(stamp.remainder, 5000000u);
  EXPECT_EQ(stamp.weekDay, 1u) << "2020-06-15 was a Monday";
  FILETIME back;
  stamp.GetFileTime(&back);
  EXPECT_EQ(Ticks(back), Ticks(time));
}

// The remainder is a difference of low 32-bit words, and GetFileTime carries into the
// high word: a second whose 10^7 ticks cross a 2^32 boundary tests both.
TEST_F(TimeZone, RemainderAcrossALow32BitWrap) {
  // Starts from a whole second and moves forward one second at a time until the low word lies
  // within 10^7 of 2^32, so some tick of the following second wraps the low word to zero. The
  // parts probe the whole second, its first and last ticks, and the very tick at which the wrap
  // happens.
  int64 whole = TicksOf(2021, 1, 1, 0, 0, 0);
  while ((whole & 0xFFFFFFFF) <= 0xFFFFFFFFLL - kTicksPerSecond) whole += kTicksPerSecond;
  const int64 parts[] = {0, 1, kTicksPerSecond - 1, 0x100000000LL - (whole & 0xFFFFFFFF)};
  for (int64 part : parts) {
    FILETIME time = FromTicks(whole + part);
    TimeStamp stamp;
    stamp.SetFromFileTime(time);
    // The expected remainder equals part even across the wrap, because a 32-bit unsigned
    // difference is taken modulo 2^32.
    EXPECT_EQ(stamp.remainder, static_cast<uint32>(part));
    FILETIME back;
    stamp.GetFileTime(&back);
    EXPECT_EQ(Ticks(back), Ticks(time)) << "part " << part;
  }
}

// yearDay counts from 0 on January 1. March 1 is day 31 + 28 = 59 in a common year and day 60 in a
// leap year; 1900, a century not divisible by 400, is a common year. December 31 of the leap year
// 2000 is day 365.
TEST_F(TimeZone, YearDayOfTheFirstOfMarch) {
  struct Case {
    int year;
    uint32 yearDay;
    uint32 weekDay;
  };
  for (Case c : {Case{2001, 59, 4}, Case{2000, 60, 3}, Case{1900, 59, 4}}) {
    TimeStamp stamp;
    stamp.SetFromFileTime(FromTicks(TicksOf(c.year, 3, 1, 8, 0, 0)));
    EXPECT_EQ(stamp.yearDay, c.yearDay) << c.year;
    EXPECT_EQ(stamp.weekDay, c.weekDay) << c.year;
  }
  TimeStamp last;
  last.SetFromFileTime(FromTicks(TicksOf(2000, 12, 31, 23, 59, 59)));
  EXPECT_EQ(last.yearDay, 365u);
}

// late is one tick after early, so IsNewer and IsNewerOrSame must see differences below a second.
// An unset stamp has raw value 0.
TEST_F(TimeZone, ComparisonsByRawValue) {
  TimeStamp unset, early, late;
  early.SetFromFileTime(FromTicks(TicksOf(1999, 5, 5, 5, 5, 5)));
  late.SetFromFileTime(FromTicks(TicksOf(1999, 5, 5, 5, 5, 5) + 1));
  EXPECT_EQ(unset.GetRaw(), 0);
  EXPECT_TRUE(early.IsNewer(unset)) << "any set time is newer than an unset one";
  EXPECT_TRUE(late.IsNewer(early));
  EXPECT_FALSE(early.IsNewer(late));
  EXPECT_FALSE(early.IsNewerOrSame(late));
  EXPECT_TRUE(late.IsNewerOrSame(early));

  TimeStamp same = early;
  // The value wraps at 7, so it stays a valid day of the week while differing from early.
  same.weekDay = (early.weekDay + 1) % 7;
  same.yearDay = early.yearDay + 1;
  EXPECT_TRUE(same.IsEqual(early)) << "weekDay and yearDay do not count";
  EXPECT_TRUE(same.IsNewerOrSame(early));
  // One more tick in remainder makes the stamps unequal, so remainder is part of the compared
  // value.
  same.remainder++;
  EXPECT_FALSE(same.IsEqual(early));
}

// A DOS date with month 0 names no time: it gives the FILETIME 0 ("leave unchanged").
TEST_F(TimeZone, InvalidFieldsGiveFileTimeZero) {
  // The FILETIME is filled with 12345 first, so a zero afterwards proves that GetFileTime wrote it
  // instead of leaving the variable as it was.
  TimeStamp stamp;
  stamp.SetDos(0);
  FILETIME time = FromTicks(12345);
  stamp.GetFileTime(&time);
  EXPECT_EQ(Ticks(time), 0);
  EXPECT_EQ(stamp.GetRaw(), 0);
  // Year field 41 is 2021, which is not a leap year, so February 29 is rejected and the raw value
  // stays 0.
  stamp.SetDos((41u << 25) | (2u << 21) | (29u << 16));  // 2021-02-29 does not exist
  EXPECT_EQ(stamp.GetRaw(), 0);
}

TEST_F(TimeZone, FileTimeAtOrAbove2To63LeavesTheStampUnset) {
  TimeStamp stamp;
  stamp.SetDos(0x21);
  // Ticks of exactly 2^63. A DOS value is loaded first, so the stamp does not begin in its default
  // state before this out-of-range time is applied.
  stamp.SetFromFileTime(FromTicks(static_cast<int64>(0x8000000000000000ULL)));
  EXPECT_FALSE(stamp.IsSet());
}

// CET-1CEST puts standard time one hour ahead of UTC and summer time two hours ahead, so 10:00 UTC
// reads 12:00 in July and 11:00 in January.
TEST_F(TimeZone, LocalTimeFollowsTheZoneRules) {
  Use(kCentralEurope);
  TimeStamp summer, winter;
  summer.SetFromFileTime(FromTicks(TicksOf(2021, 7, 1, 10, 0, 0)));
  winter.SetFromFileTime(FromTicks(TicksOf(2021, 1, 15, 10, 0, 0)));
  EXPECT_EQ(summer.hour, 12u);
  EXPECT_EQ(winter.hour, 11u);
}

// Local to UTC inverts UTC to local for every hour of a year, except in the hour that
// the change back to standard time repeats (there the later instant is chosen).
TEST_F(TimeZone, LocalToUtcInvertsUtcToLocalAcrossDaylightSavingChanges) {
  Use(kCentralEurope);
  // Starting at half past the hour keeps every sample 30 minutes from the change instants at 01:00
  // UTC. In the repeated hour the sample is 00:30 UTC, which is 02:30 CEST. Local 02:30 occurs
  // again at 01:30 UTC in CET, and the conversion back returns that later instant, t + hour.
  const int64 start = TicksOf(2021, 1, 1, 0, 30, 0);
  // M10.5.0/3 ends summer time on the last Sunday of October at 03:00 local time, which in 2021 is
  // October 31 at 01:00 UTC.
  const int64 repeated = TicksOf(2021, 10, 31, 0, 0, 0);  // 02:00-03:00 CEST, then CET
  const int64 hour = 3600 * kTicksPerSecond;
  int mismatches = 0;
  // The 8,760 hourly steps cover all of 2021, including the spring change, where the skipped local
  // hour never results from a UTC-to-local conversion.
  for (int64 t = start; t < start + 365 * 24 * hour; t += hour) {
    TimeStamp stamp;
    stamp.SetFromFileTime(FromTicks(t));
    FILETIME back;
    stamp.GetFileTime(&back);
    if (t >= repeated && t < repeated + hour) {
      EXPECT_EQ(Ticks(back), t + hour);
      continue;
    }
    if (Ticks(back) != t) mismatches++;
  }
  EXPECT_EQ(mismatches, 0);
}

// The host's calendar against the C library's over the whole FILETIME range.
TEST(HostCalendar, MatchesGmtime) {
  // A fixed seed makes the 20,000 sampled tick counts the same on every run, so a failure printed
  // with its tick value can be reproduced.
  std::mt19937_64 random(1601);
  for (int i = 0; i < 20000; i++) {
    int64 ticks = static_cast<int64>(random() % 0x7FFF000000000000ULL);
    // The first three iterations replace the random value with tick 0 (1601-01-01), the sampling
    // bound itself and the Unix epoch.
    if (i < 3) ticks = i == 0 ? 0 : i == 1 ? 0x7FFF000000000000LL : TicksOf(1970, 1, 1, 0, 0, 0);
    CalendarTime calendar;
    ASSERT_TRUE(FileTimeToCalendar(FromTicks(ticks), &calendar));
    // Integer division drops the sub-second ticks before the epoch shift, so gmtime_r sees the
    // same whole second the calendar holds. Times before 1970 give negative seconds.
    time_t seconds = static_cast<time_t>(ticks / kTicksPerSecond - kSecondsFrom1601To1970);
    tm expected;
    ASSERT_NE(gmtime_r(&seconds, &expected), nullptr);
    ASSERT_EQ(calendar.year, expected.tm_year + 1900) << ticks;
    ASSERT_EQ(calendar.month, expected.tm_mon + 1) << ticks;
    ASSERT_EQ(calendar.day, expected.tm_mday) << ticks;
    ASSERT_EQ(calendar.dayOfWeek, expected.tm_wday) << ticks;
    ASSERT_EQ(calendar.hour, expected.tm_hour) << ticks;
    ASSERT_EQ(calendar.minute, expected.tm_min) << ticks;
    ASSERT_EQ(calendar.second, expected.tm_sec) << ticks;
    // One millisecond is 10,000 ticks, so the milliseconds field is ticks / 10000 modulo 1000.
    ASSERT_EQ(calendar.milliseconds, ticks / 10000 % 1000) << ticks;
    FILETIME back;
    ASSERT_TRUE(CalendarToFileTime(calendar, &back));
    // CalendarToFileTime keeps only whole milliseconds, so ticks 123,456,789 come back as
    // 123,450,000.
    ASSERT_EQ(Ticks(back), ticks - ticks % 10000) << "whole milliseconds";
  }
}

TEST(HostCalendar, RejectsFieldsOutOfRange) {
  // Each row breaks one rule. Years 1600 and 30828 are outside the accepted range, and 2001-02-29
  // and April 31 do not exist. Month 13 and 0, day 0, hour 24, minute 60, second 60 and
  // millisecond 1000 are each outside their field.
  const CalendarTime bad[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0}, {2001, 2, 0, 29, 0, 0, 0, 0},
      {2000, 13, 0, 1, 0, 0, 0, 0},  {2000, 0, 0, 1, 0, 0, 0, 0},  {2000, 4, 0, 31, 0, 0, 0, 0},
      {2000, 1, 0, 0, 0, 0, 0, 0},   {2000, 1, 0, 1, 24, 0, 0, 0}, {2000, 1, 0, 1, 0, 60, 0, 0},
      {2000, 1, 0, 1, 0, 0, 60, 0},  {2000, 1, 0, 1, 0, 0, 0, 1000}};
  for (const CalendarTime &c : bad) {
    FILETIME time;
    EXPECT_FALSE(CalendarToFileTime(c, &time))
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
  }
  FILETIME time;
  // The largest valid fields on a leap day are accepted, and 1601-01-01 00:00:00.000 maps to tick
  // 0, the lower edge of the range.
  EXPECT_TRUE(CalendarToFileTime({2000, 2, 0, 29, 23, 59, 59, 999}, &time));
  EXPECT_TRUE(CalendarToFileTime({1601, 1, 0, 1, 0, 0, 0, 0}, &time));
  EXPECT_EQ(Ticks(time), 0);
}

}  // namespace
