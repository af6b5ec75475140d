// The LZ coder against the common baselines, per corpus part (one joined file each):
//   compression  our LzEncoder at level 3 (default) and 5 (best) against `gzip -9`
//                and `xz -6`: ratio (input / output) and speed (MB/s of input);
//   decoding     our Decompressor (packed bytes from memory, unpacked bytes into
//                memory reserved before the clock starts) against zlib's inflate and libdeflate on the same input, each
//                compressed by its own encoder at its default level: MB/s of output.
// Every decoded result is compared with the input first; a wrong one stops the run.
// Ratios against the baselines are measured in the same run; nothing here fails on
// a slow or weak result.
//   bench_lz_codec PART.bin...   (BENCH_RUNS=N: decoding best of N, default 5;
//                                 BENCH_ENCODE_RUNS=N: encoding best of N, default 1)
#include <libdeflate.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "pack/lz_encoder.h"
#include "platform/crc32.h"
#include "unpack/lz_decoder.h"
#include "unpack/memory_io.h"

namespace {

using bench::Bytes;

struct Measure {
  size_t packedSize = 0;
  double encodeMBs = 0;
  double decodeMBs = 0;
};

double Ratio(size_t input, size_t packed) {
  return packed > 0 ? static_cast<double>(input) / static_cast<double>(packed) : 0;
}

Measure MeasureOurs(const Bytes &data, int level, int encodeRuns, int decodeRuns, bool filters = false) {
  Measure m;
  Bytes packed;
  double seconds = bench::BestSeconds(encodeRuns, [&] {
    packed.clear();
    LzEncoder encoder(level, filters);
    encoder.Compress(data.data(), data.size(), false, packed);
  });
  m.packedSize = packed.size();
  m.encodeMBs = bench::MBPerSecond(data.size(), seconds);

  PackedMemorySource source;
  UnpackedMemorySink sink;
  std::unique_ptr<Decompressor> decoder(new Decompressor(&source, &sink));
  bench::Require(decoder->Init() == DecodeResult::kOk, "no memory for the window");
  // Room beyond the size for a filter's output, as the decoder may write it whole;
  // reserved once, so that no run pays for growing it.
  bench::Require(sink.bytes.Add(data.size() + 0x40000), "no memory for the output");
  double best = 1e30;
  for (int run = 0; run < decodeRuns; run++) {
    source.Assign(packed.data(), packed.size());
    sink.Clear();
    decoder->destUnpSize = static_cast<int64>(data.size());
    double start = bench::ThreadSeconds();
    DecodeResult result = decoder->Decompress(29, false);
    double took = bench::ThreadSeconds() - start;
    if (took < best) best = took;
    bench::Require(result == DecodeResult::kOk && sink.bytes.size == data.size() &&
                       memcmp(sink.bytes.buffer, data.data(), data.size()) == 0,
                   "our decoder does not give back the input (level " + std::to_string(level) + ")");
  }
  m.decodeMBs = bench::MBPerSecond(data.size(), best);
  return m;
}

// zlib at its default level, raw deflate (no header, no check value, like the others).
Measure MeasureZlib(const Bytes &data, int encodeRuns, int decodeRuns) {
  Measure m;
  Bytes packed(deflateBound(nullptr, data.size()) + 1024);
  double seconds = bench::BestSeconds(encodeRuns, [&] {
    z_stream z{};
    bench::Require(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK,
                   "deflateInit2");
    z.next_in = const_cast<Bytef *>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    bench::Require(deflate(&z, Z_FINISH) == Z_STREAM_END, "zlib deflate");
    m.packedSize = z.total_out;
    deflateEnd(&z);
  });
  m.encodeMBs = bench::MBPerSecond(data.size(), seconds);

  Bytes out(data.size());
  seconds = bench::BestSeconds(decodeRuns, [&] {
    z_stream z{};
    bench::Require(inflateInit2(&z, -15) == Z_OK, "inflateInit2");
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(m.packedSize);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    bench::Require(inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == data.size(), "zlib inflate");
    inflateEnd(&z);
  });
  bench::Require(out == data, "zlib does not give back the input");
  m.decodeMBs = bench::MBPerSecond(data.size(), seconds);
  return m;
}

Measure MeasureLibdeflate(const Bytes &data, int encodeRuns, int decodeRuns) {
  Measure m;
  libdeflate_compressor *compressor = libdeflate_alloc_compressor(6);
  Bytes packed(libdeflate_deflate_compress_bound(compressor, data.size()));
  double seconds = bench::BestSeconds(encodeRuns, [&] {
    m.packedSize = libdeflate_deflate_compress(compressor, data.data(), data.size(), packed.data(), packed.size());
  });
  libdeflate_free_compressor(compressor);
  bench::Require(m.packedSize > 0, "libdeflate compress");
  m.encodeMBs = bench::MBPerSecond(data.size(), seconds);

  libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
  Bytes out(data.size());
  size_t got = 0;
  seconds = bench::BestSeconds(decodeRuns, [&] {
    bench::Require(libdeflate_deflate_decompress(decompressor, packed.data(), m.packedSize, out.data(),
                                                 out.size(), &got) == LIBDEFLATE_SUCCESS,
                   "libdeflate decompress");
  });
  libdeflate_free_decompressor(decompressor);
  bench::Require(got == data.size() && out == data, "libdeflate does not give back the input");
  m.decodeMBs = bench::MBPerSecond(data.size(), seconds);
  return m;
}

double ChildSeconds() {
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A command-line compressor (`gzip -9`, `xz -6`) over the file: its output size and
// its processor time (one run; children's time from the kernel).
Measure MeasureCommand(const std::string &command, const std::string &path, size_t inputSize) {
  Measure m;
  double before = ChildSeconds();
  FILE *pipe = popen((command + " -c < '" + path + "'").c_str(), "r");
  bench::Require(pipe != nullptr, "cannot run " + command);
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) m.packedSize += n;
  bench::Require(pclose(pipe) == 0, command + " failed (is it installed?)");
  m.encodeMBs = bench::MBPerSecond(inputSize, ChildSeconds() - before);
  return m;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_lz_codec PART.bin...\n");
    return 2;
  }
  const int runs = bench::RunsFromEnvironment(5);
  const char *encodeText = getenv("BENCH_ENCODE_RUNS");
  const int encodeRuns = encodeText != nullptr && atoi(encodeText) > 0 ? atoi(encodeText) : 1;
  InitCrc32Table();

  struct Row {
    std::string part;
    size_t size;
    Measure ours3, ours3filters, ours5, zlib, libdeflate, gzip9, xz6;
  };
  std::vector<Row> rows;
  for (int i = 1; i < argc; i++) {
    Row r;
    r.part = bench::PartName(argv[i]);
    Bytes data = bench::ReadWholeFile(argv[i]);
    r.size = data.size();
    fprintf(stderr, "bench_lz_codec: %s (%.1f MB)...\n", r.part.c_str(), r.size / 1048576.0);
    r.ours3 = MeasureOurs(data, 3, encodeRuns, runs);
    r.ours3filters = MeasureOurs(data, 3, encodeRuns, runs, true);
    r.ours5 = MeasureOurs(data, 5, encodeRuns, runs);
    r.zlib = MeasureZlib(data, encodeRuns, runs);
    r.libdeflate = MeasureLibdeflate(data, encodeRuns, runs);
    r.gzip9 = MeasureCommand("gzip -9", argv[i], r.size);
    r.xz6 = MeasureCommand("xz -6 -T1", argv[i], r.size);
    rows.push_back(r);
  }

  printf("Compression: ratio (input / output) and speed (MB/s of input)\n");
  printf("  %-6s %7s | %14s | %14s | %14s | %14s | %11s %10s\n", "part", "MB", "ours -m3", "ours -m5",
         "gzip -9", "xz -6", "m3/gzip-9", "m5/xz-6");
  for (const Row &r : rows) {
    auto cell = [&](const Measure &m) {
      static char text[4][32];
      static int next = 0;
      char *t = text[next++ % 4];
      snprintf(t, 32, "%6.3f %5.1f/s", Ratio(r.size, m.packedSize), m.encodeMBs);
      return t;
    };
    printf("  %-6s %7.1f | %14s | %14s | %14s | %14s |", r.part.c_str(), r.size / 1048576.0, cell(r.ours3),
           cell(r.ours5), cell(r.gzip9), cell(r.xz6));
    printf(" %10.3fx %9.3fx\n", Ratio(r.size, r.ours3.packedSize) / Ratio(r.size, r.gzip9.packedSize),
           Ratio(r.size, r.ours5.packedSize) / Ratio(r.size, r.xz6.packedSize));
  }
  printf("  (target at -m3: at least 1.15x the ratio of gzip -9, at 20 MB/s or more)\n\n");

  printf("Filters at -m3 (zoxpak a's default from -m2; -nofilters turns them off)\n");
  printf("  %-6s | %9s %9s | %10s %10s | %14s %14s\n", "part", "ratio", "filtered", "m3/gzip-9", "filtered",
         "decode MB/s", "filtered/zlib");
  for (const Row &r : rows) {
    printf("  %-6s | %9.3f %9.3f | %9.3fx %9.3fx | %6.0f %7.0f | %13.2fx\n", r.part.c_str(),
           Ratio(r.size, r.ours3.packedSize), Ratio(r.size, r.ours3filters.packedSize),
           Ratio(r.size, r.ours3.packedSize) / Ratio(r.size, r.gzip9.packedSize),
           Ratio(r.size, r.ours3filters.packedSize) / Ratio(r.size, r.gzip9.packedSize), r.ours3.decodeMBs,
           r.ours3filters.decodeMBs, r.ours3filters.decodeMBs / r.zlib.decodeMBs);
  }
  printf("  (target on exe: filtered at least 1.15x the ratio of gzip -9, decoding at least 1.0x zlib)\n\n");

  printf("Decoding, MB/s of output (best of %d; each input compressed by its own encoder)\n", runs);
  printf("  %-6s | %9s %9s | %9s %11s | %10s %15s\n", "part", "ours -m3", "ours -m5", "zlib -6",
         "libdeflate", "ours/zlib", "ours/libdeflate");
  for (const Row &r : rows) {
    printf("  %-6s | %9.0f %9.0f | %9.0f %11.0f | %9.2fx %14.2fx\n", r.part.c_str(), r.ours3.decodeMBs,
           r.ours5.decodeMBs, r.zlib.decodeMBs, r.libdeflate.decodeMBs, r.ours3.decodeMBs / r.zlib.decodeMBs,
           r.ours3.decodeMBs / r.libdeflate.decodeMBs);
  }
  printf("  (ratios from the -m3 input; zlib and libdeflate ratios at level 6:");
  for (const Row &r : rows)
    printf(" %s %.3f/%.3f", r.part.c_str(), Ratio(r.size, r.zlib.packedSize), Ratio(r.size, r.libdeflate.packedSize));
  printf(")\n");
  return 0;
}
