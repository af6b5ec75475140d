// ReadTerminalLine: echo is switched off through the console mode on Windows and the
// terminal attributes elsewhere, and restored before returning.
#include "ui/headless/terminal_line.h"

#include <string.h>

#ifdef _WIN32
#include "platform/system_types.h"
#include <io.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Hides what is typed on input while it lives, when input is a terminal.
class EchoOff {
 public:
  // When hide is false nothing changes and active stays false, so the destructor restores nothing.
  EchoOff(FILE *input, bool hide) {
    if (!hide)
      return;
#ifdef _WIN32
    console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(input)));
    // Echo goes off only when the handle is a console whose mode can be read; active tells whether
    // the change took.
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &savedMode))
      active = SetConsoleMode(console, savedMode & ~ENABLE_ECHO_INPUT) != FALSE;
#else
    descriptor = fileno(input);
    if (isatty(descriptor) && tcgetattr(descriptor, &saved) == 0) {
      termios quiet = saved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      // TCSAFLUSH drops unread pending input, both when echo is switched off and when it is
      // restored.
      active = tcsetattr(descriptor, TCSAFLUSH, &quiet) == 0;
    }
#endif
  }
  ~EchoOff() {
    if (!active)
      return;
#ifdef _WIN32
    SetConsoleMode(console, savedMode);
#else
    tcsetattr(descriptor, TCSAFLUSH, &saved);
#endif
  }
  EchoOff(const EchoOff &) = delete;
  EchoOff &operator=(const EchoOff &) = delete;
  // Public so ReadTerminalLine knows to write the line end that hidden input never echoed.
  bool active = false;

 private:
#ifdef _WIN32
  HANDLE console = INVALID_HANDLE_VALUE;
  DWORD savedMode = 0;
#else
  int descriptor = -1;
  termios saved{};
#endif
};

}  // namespace

bool ReadTerminalLine(FILE *input, FILE *output, char *line, size_t size, bool hideInput) {
  fflush(output);
  EchoOff echo(input, hideInput);
  size_t length = 0;
  int c;
  bool any = false;
  while ((c = fgetc(input)) != EOF) {
    any = true;
    if (c == '\n')
      break;
    // Characters beyond size - 1 are still read and dropped up to the newline, so the next call
    // starts on the next line.
    if (length + 1 < size)
      line[length++] = static_cast<char>(c);
  }
  if (size > 0) {
    // Strips the CR of a CR LF line end.
    if (length > 0 && line[length - 1] == '\r')
      length--;
    line[length] = 0;
  }
  if (echo.active) {
    fputc('\n', output);
    fflush(output);
  }
  // False only when EOF came first; an empty line gives true and an empty string.
  return any;
}
