// Win32 backend of the time conversions of TimeStamp. FileTimeToLocalFileTime and
// LocalFileTimeToFileTime use the time-zone bias in force now, so the two are exact
// inverses.
#include "platform/system_time.h"

namespace {

// Copies each CalendarTime field into a SYSTEMTIME one to one; SystemTimeToFileTime ignores
// wDayOfWeek, so dayOfWeek need not match the date.
SYSTEMTIME ToSystemTime(const CalendarTime &calendar) {
  SYSTEMTIME time;
  time.wYear = calendar.year;
  time.wMonth = calendar.month;
  time.wDayOfWeek = calendar.dayOfWeek;
  time.wDay = calendar.day;
  time.wHour = calendar.hour;
  time.wMinute = calendar.minute;
  time.wSecond = calendar.second;
  time.wMilliseconds = calendar.milliseconds;
  return time;
}

}  // namespace

// Both directions apply the bias in force now, so a winter date converted in summer shifts by the
// summer bias.
bool UtcToLocalFileTime(const FILETIME &utc, FILETIME *local) {
  return FileTimeToLocalFileTime(&utc, local) != FALSE;
}

bool LocalToUtcFileTime(const FILETIME &local, FILETIME *utc) {
  return LocalFileTimeToFileTime(&local, utc) != FALSE;
}

// On failure calendar is left untouched; on success dayOfWeek comes from the system, 0 for Sunday.
bool FileTimeToCalendar(const FILETIME &time, CalendarTime *calendar) {
  SYSTEMTIME system;
  if (!FileTimeToSystemTime(&time, &system)) return false;
  calendar->year = system.wYear;
  calendar->month = system.wMonth;
  calendar->dayOfWeek = system.wDayOfWeek;
  calendar->day = system.wDay;
  calendar->hour = system.wHour;
  calendar->minute = system.wMinute;
  calendar->second = system.wSecond;
  calendar->milliseconds = system.wMilliseconds;
  return true;
}

bool CalendarToFileTime(const CalendarTime &calendar, FILETIME *time) {
  // False when a field is out of range, such as month 13 or day 31 in April.
  SYSTEMTIME system = ToSystemTime(calendar);
  return SystemTimeToFileTime(&system, time) != FALSE;
}
