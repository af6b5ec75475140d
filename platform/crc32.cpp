// CRC-32: the tables, the portable way (slicing by eight) and the choice between it
// and the folding way. The tables are plain zero-initialised globals filled on first
// use, so the module needs no static constructor.
#include "platform/crc32.h"

// crcTables[0] is the classic byte table; crcTables[k][b] is the register change of
// byte b followed by k zero bytes, so eight table lookups advance eight bytes.
// Eight tables (8 KB) rather than sixteen: the tables serve processors without the
// carry-less multiply, whose first-level data caches are 8 to 32 KB; 2.0 GB/s on the
// development machine against 0.4 GB/s for one byte per step.
static uint32 crcTables[8][256];
static bool crcTableReady;
static bool crcUseFolding;

// Below this size the folding way has too little to fold and the tables win.
constexpr size_t kFoldingMinSize = 64;

void InitCrc32Table() {
  if (crcTableReady)
    return;
  for (uint32 i = 0; i < 256; i++) {
    uint32 c = i;
    for (int bit = 0; bit < 8; bit++)
      c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    crcTables[0][i] = c;
  }
  for (uint32 i = 0; i < 256; i++) {
    for (int k = 1; k < 8; k++) {
      uint32 prev = crcTables[k - 1][i];
      crcTables[k][i] = (prev >> 8) ^ crcTables[0][prev & 0xFF];
    }
  }
  crcUseFolding = Crc32FoldingSupported();
  crcTableReady = true;
}

// Four bytes as a little-endian word whatever the alignment (one load on x86).
static inline uint32 LoadLittle32(const byte *p) {
  return static_cast<uint32>(p[0]) | static_cast<uint32>(p[1]) << 8 |
         static_cast<uint32>(p[2]) << 16 | static_cast<uint32>(p[3]) << 24;
}

uint32 Crc32Portable(uint32 crc, const void *data, size_t size) {
  if (!crcTableReady)
    InitCrc32Table();
  const byte *p = static_cast<const byte *>(data);
  for (; size >= 8; size -= 8, p += 8) {
    uint32 low = crc ^ LoadLittle32(p);
    uint32 high = LoadLittle32(p + 4);
    crc = crcTables[7][low & 0xFF] ^ crcTables[6][(low >> 8) & 0xFF] ^
          crcTables[5][(low >> 16) & 0xFF] ^ crcTables[4][low >> 24] ^
          crcTables[3][high & 0xFF] ^ crcTables[2][(high >> 8) & 0xFF] ^
          crcTables[1][(high >> 16) & 0xFF] ^ crcTables[0][high >> 24];
  }
  for (; size > 0; size--, p++)
    crc = crcTables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32 Crc32(uint32 crc, const void *data, size_t size) {
  if (!crcTableReady)
    InitCrc32Table();
  if (crcUseFolding && size >= kFoldingMinSize)
    return Crc32Folding(crc, data, size);
  return Crc32Portable(crc, data, size);
}

uint32 Crc32Of(const void *data, size_t size) {
  return ~Crc32(0xFFFFFFFFu, data, size);
}
