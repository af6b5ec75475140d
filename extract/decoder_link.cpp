// The run's LZ decoder behind the driver's four calls.
#include "extract/decoder_link.h"

#include "extract/packed_data_stream.h"
#include "run/error_handler.h"
#include "unpack/lz_decoder.h"

Decompressor *CreateDecompressor(PackedDataStream *stream) {
  Decompressor *decoder = new Decompressor(stream, stream);
  if (decoder == nullptr || decoder->Init() != DecodeResult::kOk) OutOfMemory();
  return decoder;
}

void DestroyDecompressor(Decompressor *decoder) { delete decoder; }

// Versions 29 and 36 decode the same way; they differ only in the key derivation.
bool CanDecompress(int unpVer) { return unpVer == 29 || unpVer == 36; }

void DecompressEntry(Decompressor *decoder, int unpVer, bool solid, uint64 destUnpSize) {
  if (decoder == nullptr) return;
  // Sizes beyond the signed range mean "unknown": the decoder runs to the end of the data.
  const uint64 kMaxSize = 0x7FFFFFFFFFFFFFFFull;
  decoder->destUnpSize = static_cast<int64>(destUnpSize < kMaxSize ? destUnpSize : kMaxSize);
  if (decoder->Decompress(unpVer, solid) == DecodeResult::kOutOfMemory) OutOfMemory();
}
