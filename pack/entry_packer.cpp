#include "pack/entry_packer.h"

#include <vector>

#include "platform/crc32.h"

// Version of the data format written for stored entries: any reader of the
// version-29 format extracts them.
static const uint8_t kStoredVersion = 29;

static PackStatus StoreData(DataSource &source, ByteSink &sink, PackedEntry *packed) {
  std::vector<uint8_t> buffer(1 << 16);
  uint32 crc = 0xFFFFFFFFu;
  uint64 total = 0;
  for (;;) {
    long n = source.Read(buffer.data(), buffer.size());
    if (n < 0)
      return PackStatus::kReadError;
    if (n == 0)
      break;
    crc = Crc32(crc, buffer.data(), static_cast<size_t>(n));
    if (!sink.Write(buffer.data(), static_cast<size_t>(n)))
      return PackStatus::kWriteError;
    total += static_cast<uint64>(n);
  }
  packed->unpSize = total;
  packed->packSize = total;
  packed->crc = ~crc;
  packed->method = kMethodStored;
  packed->unpVer = kStoredVersion;
  return PackStatus::kOk;
}

PackStatus PackEntryData(DataSource &source, ByteSink &sink, const PackSettings &settings, PackedEntry *packed) {
  switch (settings.method) {
    case kMethodStored:
      return StoreData(source, sink, packed);
    default:
      return PackStatus::kMethodNotAvailable;
  }
}

const char *PackStatusText(PackStatus status) {
  switch (status) {
    case PackStatus::kOk:
      return "ok";
    case PackStatus::kReadError:
      return "read error";
    case PackStatus::kWriteError:
      return "write error";
    case PackStatus::kMethodNotAvailable:
      return "packing method not available";
  }
  return "unknown error";
}
