// Packing one entry's data into the archive: stored as it is (method 0x30), or
// compressed by the LZ encoder (methods 0x31 to 0x35, the encoder's level), falling
// back to stored data where compression would not make it smaller.
#pragma once

#include "pack/byte_sink.h"

class LzEncoder;

struct PackSettings {
  uint8_t method = kMethodStored;
  // The encoder shared by the entries of one archive; null: a private one per entry.
  LzEncoder *encoder = nullptr;
  // Continue the encoder's previous entry (a solid archive's entries after the first,
  // which carry the solid flag). A solid archive never stores a compressed entry
  // instead: the decoder's state would no longer follow the encoder's (the stored
  // entry would not pass through the decoder). Empty data is always stored and never
  // reaches the encoder.
  bool solid = false;
  bool solidArchive = false;
};

struct PackedEntry {
  uint64 unpSize = 0;
  uint64 packSize = 0;
  uint32 crc = 0;  // CRC-32 of the unpacked data (finished)
  uint8_t method = kMethodStored;
  uint8_t unpVer = 29;
};

enum class PackStatus {
  kOk,
  kReadError,
  kWriteError,
  kMethodNotAvailable,
};

// Reads source to its end and writes the packed data to sink.
[[nodiscard]] PackStatus PackEntryData(DataSource &source, ByteSink &sink, const PackSettings &settings,
                                       PackedEntry *packed);

// Compresses data for a block of its own (a non-solid stream, as sub-blocks are
// read). False, with packed untouched, when settings say store or compressing does
// not make the data smaller.
bool CompressForSubBlock(const Bytes &data, const PackSettings &settings, Bytes *packed);

const char *PackStatusText(PackStatus status);
