// What every benchmark program shares: reading a corpus file, timing a piece of work
// as the best of several runs, and printing rates and ratios. Benchmarks measure;
// they never fail on a slow result (only on a wrong one).
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <time.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadWholeFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fprintf(stderr, "cannot read %s\n", path.c_str());
    exit(2);
  }
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  return Bytes(text.begin(), text.end());
}

// Processor time of this thread in seconds. Benchmarks time with it rather than the
// wall clock: on a shared build machine other processes take the processor for
// whole seconds, which the wall clock would count (seen: 2 s of wall time for 0.26 s
// of work at load 12) and thread time does not.
inline double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs work `runs` times (at least once) and returns the shortest time in seconds.
template <class Work>
double BestSeconds(int runs, Work &&work) {
  double best = 1e30;
  for (int i = 0; i < (runs > 0 ? runs : 1); i++) {
    double start = ThreadSeconds();
    work();
    double took = ThreadSeconds() - start;
    if (took < best) best = took;
  }
  return best;
}

inline double MBPerSecond(size_t bytes, double seconds) {
  return seconds > 0 ? static_cast<double>(bytes) / (1 << 20) / seconds : 0;
}

// Number of runs: the environment's BENCH_RUNS, else fallback.
inline int RunsFromEnvironment(int fallback) {
  const char *text = getenv("BENCH_RUNS");
  int runs = text != nullptr ? atoi(text) : 0;
  return runs > 0 ? runs : fallback;
}

// A result that is wrong ends the program: a fast wrong answer is no measurement.
inline void Require(bool condition, const std::string &what) {
  if (!condition) {
    fprintf(stderr, "benchmark stopped: %s\n", what.c_str());
    exit(1);
  }
}

// The file name without its folder and extension ("/x/text.bin" -> "text").
inline std::string PartName(const std::string &path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace bench
