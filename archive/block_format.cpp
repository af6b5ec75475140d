// The archive signature, assembled at run time.
#include "archive/block_format.h"

// Each signature byte is kept XORed with a mask that is read through a volatile,
// so the compiler cannot fold the bytes back into one contiguous constant (a
// 64-bit immediate of the signature would otherwise appear in the code).
static const byte kMaskedMarker[kMarkerSize] = {
    'Z' ^ 0xA5, 'o' ^ 0xA5, 'x' ^ 0xA5, '!' ^ 0xA5, 0x1A ^ 0xA5, 0x07 ^ 0xA5, 0x00 ^ 0xA5};
static volatile byte markerMask = 0xA5;

void MakeArchiveMarker(byte marker[kMarkerSize]) {
  for (uint32 i = 0; i < kMarkerSize; i++)
    marker[i] = static_cast<byte>(kMaskedMarker[i] ^ markerMask);
}
