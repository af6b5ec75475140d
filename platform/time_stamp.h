// The one representation of a file time: a broken-down local time with the part
// below one second in 100-nanosecond units. year 0 means "no time".
#pragma once

#include "platform/system_types.h"

class TimeStamp {
 public:
  void Reset() { year = 0; }
  bool IsSet() const { return year != 0; }
  void SetFromFileTime(const FILETIME &utc);
  void GetFileTime(FILETIME *utc) const;
  // The 64-bit value of GetFileTime, or 0 when no time is set.
  int64 GetRaw() const;
  bool IsEqual(const TimeStamp &other) const;
  bool IsNewer(const TimeStamp &other) const;
  bool IsNewerOrSame(const TimeStamp &other) const;
  uint32 GetDos() const;
  void SetDos(uint32 dosTime);
  static bool IsLeapYear(uint32 year);

  uint32 year = 0;
  uint32 month = 0;
  uint32 day = 0;
  uint32 hour = 0;
  uint32 minute = 0;
  uint32 second = 0;
  uint32 remainder = 0;
  uint32 weekDay = 0;
  uint32 yearDay = 0;
};
