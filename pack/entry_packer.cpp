#include "pack/entry_packer.h"

#include <memory>
#include <vector>

#include "pack/lz_encoder.h"
#include "platform/crc32.h"

// Version of the data format written, stored or compressed: any reader of the
// version-29 format extracts it.
static const uint8_t kPackVersion = 29;

static bool IsCompressedMethod(uint8_t method) { return method > kMethodStored && method <= kMethodBest; }

static PackStatus ReadAll(DataSource &source, Bytes *data) {
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    long n = source.Read(buffer.data(), buffer.size());
    if (n < 0)
      return PackStatus::kReadError;
    if (n == 0)
      return PackStatus::kOk;
    data->insert(data->end(), buffer.begin(), buffer.begin() + n);
  }
}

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
  packed->unpVer = kPackVersion;
  return PackStatus::kOk;
}

// The entry is compressed whole in memory: the encoder takes an entry in one call.
static PackStatus CompressData(DataSource &source, ByteSink &sink, const PackSettings &settings,
                               PackedEntry *packed) {
  Bytes data;
  PackStatus status = ReadAll(source, &data);
  if (status != PackStatus::kOk)
    return status;
  packed->unpSize = data.size();
  packed->crc = Crc32Of(data.data(), data.size());
  packed->unpVer = kPackVersion;
  Bytes compressed;
  if (!data.empty()) {
    std::unique_ptr<LzEncoder> own;
    LzEncoder *encoder = settings.encoder;
    if (encoder == nullptr) {
      own = std::make_unique<LzEncoder>(settings.method - kMethodStored);
      encoder = own.get();
    }
    encoder->Compress(data.data(), data.size(), settings.solid, compressed);
  }
  bool store = data.empty() || (!settings.solidArchive && compressed.size() >= data.size());
  const Bytes &written = store ? data : compressed;
  packed->method = store ? kMethodStored : settings.method;
  packed->packSize = written.size();
  return sink.Write(written) ? PackStatus::kOk : PackStatus::kWriteError;
}

PackStatus PackEntryData(DataSource &source, ByteSink &sink, const PackSettings &settings, PackedEntry *packed) {
  if (settings.method == kMethodStored)
    return StoreData(source, sink, packed);
  if (IsCompressedMethod(settings.method))
    return CompressData(source, sink, settings, packed);
  return PackStatus::kMethodNotAvailable;
}

bool CompressForSubBlock(const Bytes &data, const PackSettings &settings, Bytes *packed) {
  if (!IsCompressedMethod(settings.method) || data.empty())
    return false;
  Bytes compressed;
  LzEncoder(settings.method - kMethodStored).Compress(data.data(), data.size(), false, compressed);
  if (compressed.size() >= data.size())
    return false;
  *packed = std::move(compressed);
  return true;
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
