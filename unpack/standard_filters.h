// Standard filters: the seven filter programs that nearly every stream uses,
// recognised by the length and CRC-32 of their text and run natively instead of
// through the interpreter. Each transform works on the machine's memory and
// registers exactly as its program would: the block at address 0, its length in R4,
// the block's position in the output in R6, and the result announced in the global
// area (size at offset 0x1C, position at 0x20).
#pragma once

#include "platform/system_types.h"

enum StandardFilterKind : uint32 {
  X86Call = 1,      // x86 call targets (byte 0xE8) back from absolute to relative
  X86CallJump = 2,  // the same for bytes 0xE8 and 0xE9
  Ia64Branch = 3,   // IA-64 branch targets in 16-byte bundles
  RgbImage = 4,     // 3-byte pixels predicted from the row above; R0 row width, R1 red
  AudioPredict = 5, // byte samples with an adaptive predictor; R0 channels
  DeltaChannels = 6,  // byte-wise delta per channel; R0 channels
  UpperCase = 7,    // escaped capital letters in text
};

// Blocks this long or longer are left alone by the x86 and IA-64 transforms...
constexpr uint32 kMaxCodeFilterBlock = 0x3C000;
// ...and by the transforms that write their result behind the block.
constexpr uint32 kMaxDataFilterBlock = 0x1E000;

// The kind of the program text code[0..size), or 0 when it is not a standard one.
uint32 FindStandardFilter(const byte *code, uint32 size);

// The length and CRC-32 by which the program of kind is recognised; false for a kind
// outside 1..7.
bool StandardProgramSignature(uint32 kind, uint32 *length, uint32 *crc);

// Applies transform kind to mem (the machine's memory, kVmMemorySize + 4 bytes) with
// registers r[0..7]; any other kind does nothing. Never reads or writes outside mem.
void RunStandardFilter(uint32 kind, byte *mem, const uint32 *r);
