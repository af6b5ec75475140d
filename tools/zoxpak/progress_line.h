// The one updating line of a long command on a terminal: percent of the bytes,
// speed, time left and the current file, rewritten in place on standard error at
// most a few times a second. Off when standard error is not a terminal or with -bd:
// a log or a pipe gets only the summary line.
#pragma once

#include <cstdint>
#include <string>

class ProgressLine {
 public:
  // total: the bytes the command will go through.
  ProgressLine(bool enabled, uint64_t total);
  ~ProgressLine() { Clear(); }

  // Whether standard error is a terminal (and progress not switched off).
  static bool Wanted(bool disabledBySwitch);

  void SetFile(const std::string &name) { file = name; }
  // done more bytes; redraws when enough time has passed.
  void Add(uint64_t bytes);
  // Removes the line so that other output starts on a clean line.
  void Clear();

  // "42%  12.3 MB/s  0:12 left  name", cut to width columns.
  static std::string Format(uint64_t done, uint64_t total, double seconds, const std::string &name, int width);

 private:
  void Draw();

  bool enabled;
  uint64_t total;
  uint64_t done = 0;
  std::string file;
  double start;
  double lastDraw = -1;
  bool shown = false;
};

// Seconds of a monotonic clock.
double MonotonicSeconds();
