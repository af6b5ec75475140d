// The decoder of compressed entries as the extraction driver sees it: one Decompressor
// per extraction run, bound to the run's PackedDataStream, used for every compressed
// entry so that a solid archive's decoder state carries from entry to entry.
//
// These four calls are the only place where the driver meets the decoder.
#pragma once

#include "platform/system_types.h"

class Decompressor;
class PackedDataStream;

// Makes the run's decoder and allocates its window (a failure there is the fatal
// memory error, so the result is never null).
Decompressor *CreateDecompressor(PackedDataStream *stream);
void DestroyDecompressor(Decompressor *decoder);
// Whether compressed data of this unpack version can be decoded.
bool CanDecompress(int unpVer);
// Decodes one entry into the stream: sets the decoder's destUnpSize, then
// Decompress(unpVer, solid). A version the decoder does not know decodes nothing.
// Memory that runs out is the fatal memory error; every other way the decoder stops
// is left to the entry's CRC check.
void DecompressEntry(Decompressor *decoder, int unpVer, bool solid, uint64 destUnpSize);
