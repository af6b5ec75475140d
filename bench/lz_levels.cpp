// The LZ encoder at each level, for tuning its search: per input file and level, the
// packed size, the ratio against a baseline size given on the command line (e.g.
// the size `gzip -9` reaches) and the encoding speed (MB/s of input, processor time
// of this thread). Every stream is decoded by the product decoder and compared with
// the input; a wrong result stops the run.
//   bench_lz_levels LEVELS FILE[:BASELINE_SIZE]...   (LEVELS e.g. 135)
#include <string.h>

#include <memory>
#include <string>

#include "bench_common.h"
#include "pack/lz_encoder.h"
#include "platform/crc32.h"
#include "unpack/lz_decoder.h"
#include "unpack/memory_io.h"

namespace {

using bench::Bytes;

// Decodes packed from memory and compares.
bool DecodesBack(const Bytes &packed, const Bytes &data) {
  PackedMemorySource source(packed.data(), packed.size());
  UnpackedMemorySink sink(data.size() + 0x40000);
  std::unique_ptr<Decompressor> decoder(new Decompressor(&source, &sink));
  if (decoder->Init() != DecodeResult::kOk) return false;
  decoder->destUnpSize = static_cast<int64>(data.size());
  return decoder->Decompress(29, false) == DecodeResult::kOk && sink.bytes.size == data.size() &&
         memcmp(sink.bytes.buffer, data.data(), data.size()) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_lz_levels LEVELS FILE[:BASELINE_SIZE]...\n");
    return 2;
  }
  InitCrc32Table();
  for (int i = 2; i < argc; i++) {
    std::string arg = argv[i];
    size_t colon = arg.rfind(':');
    size_t baseline = 0;
    if (colon != std::string::npos) {
      baseline = strtoull(arg.c_str() + colon + 1, nullptr, 10);
      arg.resize(colon);
    }
    Bytes data = bench::ReadWholeFile(arg);
    for (const char *l = argv[1]; *l != 0; l++) {
      int level = *l - '0';
      Bytes packed;
      double seconds = bench::BestSeconds(1, [&] {
        LzEncoder encoder(level);
        encoder.Compress(data.data(), data.size(), false, packed);
      });
      bench::Require(DecodesBack(packed, data), "level " + std::to_string(level) + " does not decode back");
      printf("%-10s L%d %10zu  %6.2f MB/s  ratio %6.3f  vs baseline %6.3fx\n", bench::PartName(arg).c_str(), level,
             packed.size(), bench::MBPerSecond(data.size(), seconds),
             static_cast<double>(data.size()) / static_cast<double>(packed.size()),
             baseline != 0 ? static_cast<double>(baseline) / static_cast<double>(packed.size()) : 0.0);
      fflush(stdout);
    }
  }
  return 0;
}
