// The two ends of a decoder: packed bytes come in through a PackedSource, unpacked
// bytes go out through an UnpackedSink, and a decode reports how it ended as a
// DecodeResult. The decoders know nothing else of where the bytes live: the
// extraction's packed-data stream implements both ends over the archive and the
// output file (and reports progress and the user's cancel as it reads and writes);
// PackedMemorySource and UnpackedMemorySink (unpack/memory_io.h) implement them over
// memory for tests, fuzz targets and benchmarks.
#pragma once

#include "platform/system_types.h"

// Packed bytes are asked for in multiples of this many bytes, so that a decrypting
// source works in whole cipher blocks.
constexpr int kPackedReadUnit = 16;

class PackedSource {
 public:
  // Up to count packed bytes into buffer (count is a multiple of kPackedReadUnit,
  // possibly 0). Returns the number of bytes given
  // (fewer than asked is not the end), 0 at the end of the data, or -1 when the
  // source failed (a missing volume, a closed archive).
  virtual int ReadPacked(byte *buffer, int count) = 0;

 protected:
  ~PackedSource() = default;
};

class UnpackedSink {
 public:
  // Takes count unpacked bytes. False when decoding must stop: the sink cannot take
  // more (its output failed for good, or the user cancelled the run). A sink that
  // returns false once is not called again for the same entry.
  virtual bool WriteUnpacked(const byte *data, size_t count) = 0;

 protected:
  ~UnpackedSink() = default;
};

// How a decode ended. The decoder stops quietly on corrupt data and leaves the
// verdict on the entry to its CRC check; kCorrupt says only that it noticed.
enum class DecodeResult {
  kOk,            // the data ended as an encoder ends an entry, or the size was reached
  kCorrupt,       // the decoder stopped at data it could not take
  kSourceFailed,  // the source returned -1
  kSinkStopped,   // the sink refused more bytes
  kOutOfMemory,   // the window, a buffer or a model could not be allocated
};
