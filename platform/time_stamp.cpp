// TimeStamp: a file time as broken-down local time plus the part below one second.
// The calendar and time-zone work is done by the system (platform/system_time.h).
#include "platform/time_stamp.h"

#include "platform/system_time.h"

namespace {

const uint32 kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

uint64 ToUint64(const FILETIME &time) {
  return (static_cast<uint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

// A time that the system cannot convert (at or above 2^63, say) leaves the stamp
// unset.
void TimeStamp::SetFromFileTime(const FILETIME &utc) {
  FILETIME local;
  CalendarTime calendar;
  if (!UtcToLocalFileTime(utc, &local) || !FileTimeToCalendar(local, &calendar)) {
    Reset();
    return;
  }
  year = calendar.year;
  month = calendar.month;
  day = calendar.day;
  hour = calendar.hour;
  minute = calendar.minute;
  second = calendar.second;
  weekDay = calendar.dayOfWeek;

  yearDay = day - 1;
  for (uint32 m = 1; m < month && m <= 12; m++) yearDay += kDaysInMonth[m - 1];
  if (month > 2 && IsLeapYear(year)) yearDay++;

  calendar.milliseconds = 0;
  FILETIME wholeSecond = {0, 0};
  CalendarToFileTime(calendar, &wholeSecond);
  remainder = local.dwLowDateTime - wholeSecond.dwLowDateTime;
}

// Fields that name no valid time (a DOS date with month 0, say) give the FILETIME 0,
// which SetFileTime takes as "leave this time unchanged".
void TimeStamp::GetFileTime(FILETIME *utc) const {
  CalendarTime calendar = {};
  calendar.year = static_cast<uint16>(year);
  calendar.month = static_cast<uint16>(month);
  calendar.day = static_cast<uint16>(day);
  calendar.hour = static_cast<uint16>(hour);
  calendar.minute = static_cast<uint16>(minute);
  calendar.second = static_cast<uint16>(second);
  FILETIME local = {0, 0};
  bool valid = year <= 0xFFFF && month <= 0xFFFF && day <= 0xFFFF && hour <= 0xFFFF &&
               minute <= 0xFFFF && second <= 0xFFFF && CalendarToFileTime(calendar, &local);
  utc->dwLowDateTime = 0;
  utc->dwHighDateTime = 0;
  if (!valid) return;
  uint32 low = local.dwLowDateTime + remainder;
  if (low < local.dwLowDateTime) local.dwHighDateTime++;
  local.dwLowDateTime = low;
  if (!LocalToUtcFileTime(local, utc)) {
    utc->dwLowDateTime = 0;
    utc->dwHighDateTime = 0;
  }
}

int64 TimeStamp::GetRaw() const {
  if (!IsSet()) return 0;
  FILETIME utc;
  GetFileTime(&utc);
  return static_cast<int64>(ToUint64(utc));
}

bool TimeStamp::IsEqual(const TimeStamp &other) const {
  return year == other.year && month == other.month && day == other.day &&
         hour == other.hour && minute == other.minute && second == other.second &&
         remainder == other.remainder;
}

bool TimeStamp::IsNewer(const TimeStamp &other) const { return GetRaw() > other.GetRaw(); }

bool TimeStamp::IsNewerOrSame(const TimeStamp &other) const {
  return IsNewer(other) || IsEqual(other);
}

uint32 TimeStamp::GetDos() const {
  return (second / 2) | (minute << 5) | (hour << 11) | (day << 16) | (month << 21) |
         ((year - 1980) << 25);
}

void TimeStamp::SetDos(uint32 dosTime) {
  second = (dosTime & 0x1F) * 2;
  minute = (dosTime >> 5) & 0x3F;
  hour = (dosTime >> 11) & 0x1F;
  day = (dosTime >> 16) & 0x1F;
  month = (dosTime >> 21) & 0x0F;
  year = (dosTime >> 25) + 1980;
  remainder = 0;
}

bool TimeStamp::IsLeapYear(uint32 year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
