// Fuzz target: Decompressor::Decompress (unpack/lz_decoder.h) on any packed data, read
// through the real PackedDataStream from a file. The sanitizers catch reads and writes
// outside the decoder's buffers; the target itself checks that the quick path and the
// exact path write the same bytes (same count, same CRC-32).
//
// Input: byte 0 holds flags, the rest is the packed data of one entry.
//   bits 0-2: destUnpSize, one of 0, 1, 255, 4096, 65536, 1 MB, 5 MB, 1 GB
//   bit 3:    decode the same data once more as a solid entry of the same decoders
//
// The two decoders live for the whole process, like the extraction driver's, so each
// input continues the windows the earlier inputs left; both see the same history.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "extract/packed_data_stream.h"
#include "platform/crc32.h"
#include "unpack/lz_decoder.h"

namespace {

const int64 kDestSizes[8] = {0, 1, 255, 4096, 65536, 1 << 20, 5 << 20, int64{1} << 30};

[[noreturn]] void Fail(const char *why) {
  std::fprintf(stderr, "lz_decoder_fuzz: %s\n", why);
  std::abort();
}

// The packed data as a file, rewritten for each input.
const std::string &PackedFile(const uint8_t *data, size_t size) {
  static std::string path;
  if (path.empty()) {
    char name[] = "/tmp/zox-lz-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) Fail("cannot make the temporary file");
    close(fd);
    path = name;
    atexit([] { unlink(path.c_str()); });
  }
  FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size)) Fail("cannot write the input");
  std::fclose(f);
  return path;
}

struct Result {
  uint64 written;
  uint32 crc;
};

struct Path {
  explicit Path(bool exact) : decoder(&stream) {
    decoder.Init();
    decoder.exactPath = exact;
  }
  Result Decode(const std::string &file, int64 destUnpSize, bool solid) {
    Archive archive;
    if (!archive.Open(file.c_str())) Fail("cannot open the input");
    stream.Reset();
    stream.showProgress = false;
    stream.testMode = true;  // count and CRC only
    stream.SetFiles(&archive, nullptr);
    stream.packedSizeLeft = static_cast<uint64>(archive.FileLength());
    decoder.destUnpSize = destUnpSize;
    decoder.Decompress(29, solid);
    return {stream.unpackedWritten, stream.UnpackedCrc()};
  }
  PackedDataStream stream;
  Decompressor decoder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  static Path *quick = new Path(false);
  static Path *exact = new Path(true);
  InitCrc32Table();
  int64 destUnpSize = kDestSizes[data[0] & 7];
  bool again = (data[0] & 8) != 0;
  const std::string &file = PackedFile(data + 1, size - 1);
  for (int pass = 0; pass < (again ? 2 : 1); pass++) {
    Result a = quick->Decode(file, destUnpSize, pass > 0);
    Result b = exact->Decode(file, destUnpSize, pass > 0);
    if (a.written != b.written) Fail("the quick and exact paths wrote different counts");
    if (a.crc != b.crc) Fail("the quick and exact paths wrote different bytes");
  }
  return 0;
}
