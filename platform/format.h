// Message formatting with an argument list: wvsprintfA on Windows (the directives
// %s %c %d %i %u %x %X %lu %ld, no floating point), vsnprintf on the host.
#pragma once

#include <stdarg.h>

#include "platform/system_types.h"

// The system call writes at most this many bytes, terminator included.
constexpr size_t kMaxFormattedText = 1024;

// Formats into dest of destSize bytes (at least 1); the result is cut to destSize - 1
// and to kMaxFormattedText - 1 characters and always terminated. Returns its length.
int FormatTextV(char *dest, size_t destSize, const char *format, va_list args);
int FormatText(char *dest, size_t destSize, const char *format, ...);
