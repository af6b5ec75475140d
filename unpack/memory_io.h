// PackedMemorySource and UnpackedMemorySink: a decoder's ends over memory, for tests,
// fuzz targets and benchmarks, which feed packed bytes and take unpacked ones without
// a file.
#pragma once

#include "platform/array.h"
#include "unpack/decoder_io.h"

// Gives the bytes of one area, at most maxChunk bytes per read (0: as many as asked),
// then 0. The area is the caller's and must outlive the source.
class PackedMemorySource final : public PackedSource {
 public:
  PackedMemorySource() = default;
  PackedMemorySource(const byte *data, size_t size, size_t maxChunk = 0)
      : data(data), size(size), maxChunk(maxChunk) {}

  int ReadPacked(byte *buffer, int count) override;
  // Gives another area from its first byte.
  void Assign(const byte *newData, size_t newSize) {
    data = newData;
    size = newSize;
    position = 0;
  }
  size_t BytesRead() const { return position; }

 private:
  const byte *data = nullptr;
  size_t size = 0;
  size_t maxChunk = 0;
  size_t position = 0;
};

// Collects every byte written in a growable array, up to limit bytes (0: no limit);
// a write that would pass the limit takes what fits and stops the decoder. A failed
// growth stops it too, and sets outOfMemory.
class UnpackedMemorySink final : public UnpackedSink {
 public:
  explicit UnpackedMemorySink(size_t limit = 0) : limit(limit) {}

  bool WriteUnpacked(const byte *data, size_t count) override;
  // Forgets the bytes (the memory is kept).
  void Clear() { bytes.size = 0; }

  Array<byte> bytes;
  size_t limit;
  bool outOfMemory = false;
};
