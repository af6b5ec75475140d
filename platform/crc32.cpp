// Table-driven CRC-32, one byte per step. The table is a plain zero-initialised
// global filled on first use, so the module needs no static constructor.
#include "platform/crc32.h"

static uint32 crcTable[256];
static bool crcTableReady;

void InitCrc32Table() {
  if (crcTableReady)
    return;
  for (uint32 i = 0; i < 256; i++) {
    uint32 c = i;
    for (int bit = 0; bit < 8; bit++)
      c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    crcTable[i] = c;
  }
  crcTableReady = true;
}

uint32 Crc32(uint32 crc, const void *data, size_t size) {
  if (!crcTableReady)
    InitCrc32Table();
  const byte *p = static_cast<const byte *>(data);
  for (size_t i = 0; i < size; i++)
    crc = crcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32 Crc32Of(const void *data, size_t size) {
  return ~Crc32(0xFFFFFFFFu, data, size);
}
