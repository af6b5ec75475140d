/*
 * Draws one progress line on standard error that overwrites itself: Add counts bytes and redraws
 * at most every kRedrawSeconds, Format builds the percent, rate, time left and a name cut to the
 * terminal width, and Clear erases the line once it has been drawn.
 */
#include "tools/zoxpak/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr double kRedrawSeconds = 0.2;

int TerminalWidth() {
  winsize size{};
  // A width of 20 columns or fewer, or no terminal size, falls back to 80.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
    return size.ws_col;
  return 80;
}

}  // namespace

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

ProgressLine::ProgressLine(bool enabled, uint64_t total) : enabled(enabled), total(total), start(MonotonicSeconds()) {}

bool ProgressLine::Wanted(bool disabledBySwitch) { return !disabledBySwitch && isatty(STDERR_FILENO) == 1; }

std::string ProgressLine::Format(uint64_t done, uint64_t total, double seconds, const std::string &name, int width) {
  char text[96];
  // Example: 50 MB of 200 MB in 10 s gives 25%, 5.0 MB/s and 150 MB / 5 MB/s = 30 s, shown as 0:30
  // left; a total of 0 shows 100%.
  unsigned percent = total == 0 ? 100 : static_cast<unsigned>(done * 100 / total);
  double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  int length = std::snprintf(text, sizeof(text), "%3u%%  %6.1f MB/s", percent, rate / 1e6);
  if (rate > 0 && done < total) {
    uint64_t left = static_cast<uint64_t>(static_cast<double>(total - done) / rate);
    length += std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), "  %u:%02u left",
                            static_cast<unsigned>(left / 60), static_cast<unsigned>(left % 60));
  }
  std::string line = std::string(text) + "  " + name;
  // Cut at a character boundary: never inside a UTF-8 sequence.
  size_t columns = 0, cut = 0;
  for (; cut < line.size(); cut++) {
    // Only bytes that are not 10xxxxxx start a code point, and each counts as one column; at most
    // width - 1 are kept, so 80 columns hold 79.
    if ((static_cast<unsigned char>(line[cut]) & 0xC0) != 0x80 && ++columns > static_cast<size_t>(width - 1))
      break;
  }
  return line.substr(0, cut);
}

void ProgressLine::Add(uint64_t bytes) {
  done += bytes;
  double now = MonotonicSeconds();
  if (enabled && now - lastDraw >= kRedrawSeconds) {
    lastDraw = now;
    Draw();
  }
}

void ProgressLine::Draw() {
  std::string line = Format(done, total, MonotonicSeconds() - start, file, TerminalWidth());
  // \r returns to the start of the line, and ESC[K erases what a longer earlier line left behind.
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  shown = true;
}

void ProgressLine::Clear() {
  if (!shown)
    return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown = false;
}
