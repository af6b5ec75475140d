// Host backend of the time conversions of TimeStamp.
//
// Calendar: the proleptic Gregorian calendar over FILETIME's range (years 1601 to
// 30827), computed here as SystemTimeToFileTime and FileTimeToSystemTime do.
//
// Time zone: the offset from UTC is the one localtime_r gives for the instant itself
// (the zone's rules, daylight saving time included, from TZ and the system's zone
// data), so that a listing shows the local time the file really had. Local to UTC
// inverts it by taking the offset at the local value read as UTC and correcting it
// once with the offset at the result. The inverse is exact except in the hour that a
// change back to standard time repeats, where one of the two UTC times is chosen.
// (Windows uses the bias in force now for both directions instead.)
#include "platform/system_time.h"

#include <time.h>

namespace {

constexpr int64 kTicksPerSecond = 10000000;
constexpr int64 kTicksPerDay = kTicksPerSecond * 86400;
constexpr int64 kSecondsFrom1601To1970 = 11644473600LL;
constexpr int64 kDaysFrom1601To1970 = 134774;

bool IsLeap(int64 year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int64 year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a date, and the reverse (Gregorian, for days >= -134774).
int64 DaysFromCivil(int64 year, int month, int day) {
  year -= month <= 2;
  int64 era = year / 400;
  int64 yearOfEra = year - era * 400;
  int64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64 days, int64 *year, int *month, int *day) {
  days += 719468;
  int64 era = days / 146097;
  int64 dayOfEra = days - era * 146097;
  int64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64 monthIndex = (5 * dayOfYear + 2) / 153;
  *day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  *month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  *year = yearOfEra + era * 400 + (*month <= 2);
}

int64 ToTicks(const FILETIME &time) {
  return static_cast<int64>((static_cast<uint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

void FromTicks(int64 ticks, FILETIME *time) {
  time->dwLowDateTime = static_cast<uint32>(ticks);
  time->dwHighDateTime = static_cast<uint32>(static_cast<uint64>(ticks) >> 32);
}

// Offset of local time from UTC at a Unix time, in seconds.
bool LocalOffset(int64 unixSeconds, int64 *offset) {
  time_t t = static_cast<time_t>(unixSeconds);
  tm local;
  if (localtime_r(&t, &local) == nullptr) return false;
  *offset = local.tm_gmtoff;
  return true;
}

// Adds an offset in seconds to a FILETIME, failing outside 0 to 2^63 - 1.
bool AddSeconds(int64 ticks, int64 seconds, FILETIME *result) {
  int64 shifted;
  if (__builtin_add_overflow(ticks, seconds * kTicksPerSecond, &shifted) || shifted < 0)
    return false;
  FromTicks(shifted, result);
  return true;
}

}  // namespace

bool UtcToLocalFileTime(const FILETIME &utc, FILETIME *local) {
  int64 ticks = ToTicks(utc);
  int64 offset;
  tzset();
  if (ticks < 0 || !LocalOffset(ticks / kTicksPerSecond - kSecondsFrom1601To1970, &offset))
    return false;
  return AddSeconds(ticks, offset, local);
}

bool LocalToUtcFileTime(const FILETIME &local, FILETIME *utc) {
  int64 ticks = ToTicks(local);
  if (ticks < 0) return false;
  int64 localSeconds = ticks / kTicksPerSecond - kSecondsFrom1601To1970;
  int64 guess, corrected;
  tzset();
  if (!LocalOffset(localSeconds, &guess) || !LocalOffset(localSeconds - guess, &corrected))
    return false;
  return AddSeconds(ticks, -corrected, utc);
}

bool FileTimeToCalendar(const FILETIME &time, CalendarTime *calendar) {
  int64 ticks = ToTicks(time);
  if (ticks < 0) return false;
  int64 days = ticks / kTicksPerDay;
  int64 inDay = ticks % kTicksPerDay;
  int64 year;
  int month, day;
  CivilFromDays(days - kDaysFrom1601To1970, &year, &month, &day);
  calendar->year = static_cast<uint16>(year);
  calendar->month = static_cast<uint16>(month);
  calendar->day = static_cast<uint16>(day);
  calendar->dayOfWeek = static_cast<uint16>((days + 1) % 7);  // 1601-01-01 was a Monday
  calendar->hour = static_cast<uint16>(inDay / (kTicksPerSecond * 3600));
  calendar->minute = static_cast<uint16>(inDay / (kTicksPerSecond * 60) % 60);
  calendar->second = static_cast<uint16>(inDay / kTicksPerSecond % 60);
  calendar->milliseconds = static_cast<uint16>(inDay / 10000 % 1000);
  return true;
}

bool CalendarToFileTime(const CalendarTime &calendar, FILETIME *time) {
  if (calendar.year < 1601 || calendar.year > 30827 || calendar.month < 1 ||
      calendar.month > 12 || calendar.day < 1 ||
      calendar.day > DaysInMonth(calendar.year, calendar.month) || calendar.hour > 23 ||
      calendar.minute > 59 || calendar.second > 59 || calendar.milliseconds > 999)
    return false;
  int64 days = DaysFromCivil(calendar.year, calendar.month, calendar.day) + kDaysFrom1601To1970;
  int64 seconds = days * 86400 + calendar.hour * 3600 + calendar.minute * 60 + calendar.second;
  FromTicks(seconds * kTicksPerSecond + calendar.milliseconds * 10000LL, time);
  return true;
}
