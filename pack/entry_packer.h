// Packing one entry's data into the archive. Stored data is copied as it is; the
// LZ encoder joins here as further methods.
#pragma once

#include "pack/byte_sink.h"

struct PackSettings {
  uint8_t method = kMethodStored;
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

const char *PackStatusText(PackStatus status);
