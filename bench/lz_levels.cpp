// The LZ encoder at each level, for tuning its search: per input file and level, the
// packed size, the ratio against a baseline size given on the command line (e.g.
// the size `gzip -9` reaches) and the encoding speed (MB/s of input, processor time
// of this thread). Every stream is decoded by the product decoder and compared with
// the input; a wrong result stops the run.
//   bench_lz_levels LEVELS FILE[:BASELINE_SIZE]...   (LEVELS e.g. 135)
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "archive/archive.h"
#include "bench_common.h"
#include "extract/packed_data_stream.h"
#include "pack/lz_encoder.h"
#include "platform/crc32.h"
#include "unpack/lz_decoder.h"

namespace {

using bench::Bytes;

// Decodes packed through the real stream from a scratch file and compares.
bool DecodesBack(const Bytes &packed, const Bytes &data) {
  const char *folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string path = std::string(folder) + "/bench_lz_levels." + std::to_string(getpid());
  FILE *f = fopen(path.c_str(), "wb");
  bench::Require(f != nullptr && fwrite(packed.data(), 1, packed.size(), f) == packed.size(), "cannot write " + path);
  fclose(f);
  PackedDataStream stream;
  std::unique_ptr<Decompressor> decoder(new Decompressor(&stream));
  decoder->Init();
  Bytes area(data.size() + 0x40000);
  Archive archive;
  bench::Require(archive.Open(path.c_str()), "cannot open " + path);
  stream.Reset();
  stream.showProgress = false;
  stream.skipUnpCrc = true;
  stream.SetFiles(&archive, nullptr);
  stream.packedSizeLeft = packed.size();
  stream.SetUnpackToMemory(area.data(), static_cast<uint32>(area.size()));
  decoder->destUnpSize = static_cast<int64>(data.size());
  decoder->Decompress(29, false);
  unlink(path.c_str());
  return stream.unpackedWritten == data.size() && memcmp(area.data(), data.data(), data.size()) == 0;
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
