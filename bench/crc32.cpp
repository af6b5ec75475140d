// CRC-32 throughput: ours (the chosen way, the eight tables, the folding way) against
// zlib's crc32, with memcpy of the same bytes as the reference of what memory allows.
// Two sizes: 64 KB pieces (the stream's write size, in cache) and one 64 MB buffer.
//   bench_crc32            (BENCH_RUNS=N: best of N, default 5)
#include <string.h>
#include <zlib.h>

#include "bench_common.h"
#include "platform/crc32.h"

namespace {

using bench::Bytes;

struct Way {
  const char *name;
  uint32_t (*finished)(const uint8_t *, size_t);  // the finished CRC of a buffer
};

uint32_t OursChosen(const uint8_t *p, size_t n) { return ~Crc32(0xFFFFFFFFu, p, n); }
uint32_t OursTables(const uint8_t *p, size_t n) { return ~Crc32Portable(0xFFFFFFFFu, p, n); }
uint32_t OursFolding(const uint8_t *p, size_t n) { return ~Crc32Folding(0xFFFFFFFFu, p, n); }
uint32_t Zlib(const uint8_t *p, size_t n) {
  uLong crc = crc32(0, Z_NULL, 0);
  for (size_t at = 0; at < n;) {  // zlib takes at most 4 GB per call
    uInt piece = static_cast<uInt>(n - at < (1u << 30) ? n - at : (1u << 30));
    crc = crc32(crc, p + at, piece);
    at += piece;
  }
  return static_cast<uint32_t>(crc);
}

// MB/s of a way over total bytes handled as pieces of pieceSize.
double Rate(const Way &way, const Bytes &data, size_t pieceSize, int runs, uint32_t expected) {
  uint32_t sum = 0;
  double seconds = bench::BestSeconds(runs, [&] {
    for (size_t at = 0; at < data.size(); at += pieceSize) sum ^= way.finished(data.data() + at, pieceSize);
  });
  bench::Require(way.finished(data.data(), pieceSize) == expected, std::string(way.name) + " gives a wrong CRC");
  asm volatile("" : : "r"(sum));
  return bench::MBPerSecond(data.size(), seconds);
}

double MemcpyRate(const Bytes &data, size_t pieceSize, int runs) {
  Bytes target(pieceSize);
  double seconds = bench::BestSeconds(runs, [&] {
    for (size_t at = 0; at < data.size(); at += pieceSize) {
      memcpy(target.data(), data.data() + at, pieceSize);
      asm volatile("" : : "r"(target.data()) : "memory");
    }
  });
  return bench::MBPerSecond(data.size(), seconds);
}

}  // namespace

int main() {
  const int runs = bench::RunsFromEnvironment(5);
  InitCrc32Table();
  Bytes data(64u << 20);
  uint32_t seed = 1;
  for (uint8_t &b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 24);
  }

  std::vector<Way> ways = {{"ours (chosen)", OursChosen}, {"ours (tables)", OursTables}};
  if (Crc32FoldingSupported()) ways.push_back({"ours (folding)", OursFolding});
  ways.push_back({"zlib crc32", Zlib});

  printf("CRC-32 throughput, MB/s (best of %d)%s\n", runs,
         Crc32FoldingSupported() ? "" : "; this processor has no carry-less multiply");
  printf("  %-16s %12s %12s %14s\n", "", "64 KB pieces", "64 MB buffer", "vs zlib (64 KB)");
  const size_t pieces[] = {64u << 10, data.size()};
  double zlibRate = Rate(ways.back(), data, pieces[0], runs, Zlib(data.data(), pieces[0]));
  for (const Way &way : ways) {
    double small = way.finished == Zlib ? zlibRate : Rate(way, data, pieces[0], runs, Zlib(data.data(), pieces[0]));
    double large = Rate(way, data, pieces[1], runs, Zlib(data.data(), pieces[1]));
    printf("  %-16s %12.0f %12.0f %13.2fx\n", way.name, small, large, small / zlibRate);
  }
  printf("  %-16s %12.0f %12.0f   (reference)\n", "memcpy", MemcpyRate(data, pieces[0], runs),
         MemcpyRate(data, pieces[1], runs));
  return 0;
}
