// Win32 backend of FormatTextV over wvsprintfA. The system call writes up to 1024
// bytes whatever the destination, so a smaller destination gets the text through a
// buffer of that size and is cut.
#include "platform/format.h"

int FormatTextV(char *dest, size_t destSize, const char *format, va_list args) {
  if (destSize == 0)
    return 0;
  if (destSize >= kMaxFormattedText) {
    int length = wvsprintfA(dest, format, args);
    if (length < 0) {
      dest[0] = 0;
      return 0;
    }
    // A cut text has 1023 characters, but the count of a cut can be 1024 (Wine's).
    if (length >= static_cast<int>(kMaxFormattedText) - 1) {
      dest[kMaxFormattedText - 1] = 0;
      return static_cast<int>(kMaxFormattedText) - 1;
    }
    return length;
  }
  char text[kMaxFormattedText];
  int length = wvsprintfA(text, format, args);
  if (length < 0)
    length = 0;
  if (static_cast<size_t>(length) >= destSize)
    length = static_cast<int>(destSize - 1);
  for (int i = 0; i < length; i++)
    dest[i] = text[i];
  dest[length] = 0;
  return length;
}

int FormatText(char *dest, size_t destSize, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int length = FormatTextV(dest, destSize, format, args);
  va_end(args);
  return length;
}
