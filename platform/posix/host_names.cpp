// Host names and times; see host_names.h.
#include "platform/posix/host_names.h"

#include <sys/stat.h>

#include "platform/strings.h"

namespace {

// FILETIME counts 100-nanosecond ticks, so one second is ten million ticks.
constexpr int64 kTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01, which shifts host times onto FILETIME's zero.
constexpr int64 kSecondsFrom1601To1970 = 11644473600LL;

}  // namespace

const char *HostFileName(const char *name, const wchar *nameW, char *buffer) {
  if (nameW != nullptr) {
    if (!WideToChar(nameW, buffer, kHostNameBufferSize)) return nullptr;
  } else {
    const char *source = name != nullptr ? name : "";
    // The length must stay below the buffer size so that the terminator fits, so a name of exactly
    // kHostNameBufferSize bytes is refused.
    if (StrLen(source) >= kHostNameBufferSize) return nullptr;
    StrCpy(buffer, source);
  }
  // Both branches share this in-place pass, so "dir\file" becomes "dir/file".
  for (char *p = buffer; *p != 0; p++)
    if (*p == '\\') *p = '/';
  return buffer;
}

uint32 HostAttributes(uint32 mode) {
  uint32 attributes = S_ISDIR(mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if ((mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

FILETIME HostTimeToFileTime(int64 seconds, long nanoseconds) {
  // Clamping first keeps the sum non-negative, so any time before 1601 becomes tick 0 instead of a
  // wrapped value.
  if (seconds < -kSecondsFrom1601To1970) seconds = -kSecondsFrom1601To1970;  // before 1601
  // For example, seconds 0 and nanoseconds 250 give 116444736000000002 ticks; the remaining 50
  // nanoseconds are dropped.
  uint64 ticks = static_cast<uint64>((seconds + kSecondsFrom1601To1970) * kTicksPerSecond +
                                     nanoseconds / 100);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

void FileTimeToHostTime(const FILETIME &time, int64 *seconds, long *nanoseconds) {
  int64 ticks = static_cast<int64>((static_cast<uint64>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
  *seconds = ticks / kTicksPerSecond - kSecondsFrom1601To1970;
  *nanoseconds = static_cast<long>(ticks % kTicksPerSecond * 100);
}

struct timespec HostTimespec(const FILETIME *time) {
  struct timespec result;
  result.tv_sec = 0;
  // With UTIME_OMIT in tv_nsec, futimens ignores tv_sec, so the 0 only fills the field.
  result.tv_nsec = UTIME_OMIT;
  if (time != nullptr) {
    int64 seconds;
    long nanoseconds;
    FileTimeToHostTime(*time, &seconds, &nanoseconds);
    result.tv_sec = static_cast<time_t>(seconds);
    result.tv_nsec = nanoseconds;
  }
  return result;
}
