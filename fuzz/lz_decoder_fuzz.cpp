// Fuzz target: Decompressor::Decompress (unpack/lz_decoder.h) on any packed data, fed
// from memory. The sanitizers catch reads and writes outside the decoder's buffers;
// the target itself checks that the quick path and the exact path write the same
// bytes (same count, same CRC-32) and end with the same result.
//
// Input: byte 0 holds flags, the rest is the packed data of one entry.
//   bits 0-2: destUnpSize, one of 0, 1, 255, 4096, 65536, 1 MB, 5 MB, 1 GB
//   bit 3:    decode the same data once more as a solid entry of the same decoders
//   bit 4:    the source gives at most 7 bytes per read (many short refills)
//
// The two decoders live for the whole process, like the extraction driver's, so each
// input continues the windows the earlier inputs left; both see the same history.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <cstdio>

#include "platform/crc32.h"
#include "unpack/lz_decoder.h"
#include "unpack/memory_io.h"

namespace {

const int64 kDestSizes[8] = {0, 1, 255, 4096, 65536, 1 << 20, 5 << 20, int64{1} << 30};

[[noreturn]] void Fail(const char *why) {
  std::fprintf(stderr, "lz_decoder_fuzz: %s\n", why);
  std::abort();
}

// Keeps only the count and the CRC-32 of what it is given.
class CountingSink final : public UnpackedSink {
 public:
  bool WriteUnpacked(const byte *data, size_t count) override {
    written += count;
    crc = Crc32(crc, data, count);
    return true;
  }
  uint64 written = 0;
  uint32 crc = 0xFFFFFFFF;
};

struct Result {
  uint64 written;
  uint32 crc;
  DecodeResult result;
};

struct Path {
  explicit Path(bool exact) : decoder(&source, &sink) {
    if (decoder.Init() != DecodeResult::kOk) Fail("no memory for the window");
    decoder.exactPath = exact;
  }
  Result Decode(const uint8_t *data, size_t size, size_t chunk, int64 destUnpSize, bool solid) {
    source = PackedMemorySource(data, size, chunk);
    sink = CountingSink();
    decoder.destUnpSize = destUnpSize;
    DecodeResult result = decoder.Decompress(29, solid);
    return {sink.written, sink.crc, result};
  }
  PackedMemorySource source;
  CountingSink sink;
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
  size_t chunk = (data[0] & 16) != 0 ? 7 : 0;
  for (int pass = 0; pass < (again ? 2 : 1); pass++) {
    Result a = quick->Decode(data + 1, size - 1, chunk, destUnpSize, pass > 0);
    Result b = exact->Decode(data + 1, size - 1, chunk, destUnpSize, pass > 0);
    if (a.written != b.written) Fail("the quick and exact paths wrote different counts");
    if (a.crc != b.crc) Fail("the quick and exact paths wrote different bytes");
    if (a.result != b.result) Fail("the quick and exact paths ended differently");
  }
  return 0;
}
