// Host backend of FormatTextV over vsnprintf, with the length limit of wvsprintfA so
// that messages are cut in the same place on both backends.
#include "platform/format.h"

#include <stdio.h>

int FormatTextV(char *dest, size_t destSize, const char *format, va_list args) {
  if (destSize == 0)
    return 0;
  size_t limit = destSize < kMaxFormattedText ? destSize : kMaxFormattedText;
  int length = vsnprintf(dest, limit, format, args);
  if (length < 0) {
    dest[0] = 0;
    return 0;
  }
  return static_cast<size_t>(length) < limit ? length : static_cast<int>(limit - 1);
}

int FormatText(char *dest, size_t destSize, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int length = FormatTextV(dest, destSize, format, args);
  va_end(args);
  return length;
}
