// No LZ decoder is built in yet: compressed entries are reported as "Unknown method"
// by the driver (CanDecompress is false for every version), and nothing is decoded.
// The LZ decoder plugs in here: CreateDecompressor makes and Inits a Decompressor,
// CanDecompress accepts versions 29 and 36, DecompressEntry sets destUnpSize and
// calls Decompress.
#include "extract/decoder_link.h"

Decompressor *CreateDecompressor(PackedDataStream *stream) {
  (void)stream;
  return nullptr;
}

void DestroyDecompressor(Decompressor *decoder) { (void)decoder; }

bool CanDecompress(int unpVer) {
  (void)unpVer;
  return false;
}

void DecompressEntry(Decompressor *decoder, int unpVer, bool solid, uint64 destUnpSize) {
  (void)decoder;
  (void)unpVer;
  (void)solid;
  (void)destUnpSize;
}
