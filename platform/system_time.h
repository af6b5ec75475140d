// The primitive system calls behind TimeStamp (platform/time_stamp.h), one
// implementation per backend. A FILETIME counts 100-nanosecond units since
// 1601-01-01 00:00:00; it holds UTC or local time, as each function says.
#pragma once

#include "platform/system_types.h"

// The fields of a Win32 SYSTEMTIME, in its order: a FILETIME broken down by the
// Gregorian calendar. dayOfWeek 0 is Sunday.
struct CalendarTime {
  uint16 year;
  uint16 month;
  uint16 dayOfWeek;
  uint16 day;
  uint16 hour;
  uint16 minute;
  uint16 second;
  uint16 milliseconds;
};

// UTC to local time and back (FileTimeToLocalFileTime, LocalFileTimeToFileTime).
bool UtcToLocalFileTime(const FILETIME &utc, FILETIME *local);
bool LocalToUtcFileTime(const FILETIME &local, FILETIME *utc);
// FileTimeToSystemTime: false for a time at or above 2^63.
bool FileTimeToCalendar(const FILETIME &time, CalendarTime *calendar);
// SystemTimeToFileTime: false unless every field is in range (years 1601 to 30827,
// a day that exists in its month); dayOfWeek is ignored.
bool CalendarToFileTime(const CalendarTime &calendar, FILETIME *time);
