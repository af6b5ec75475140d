#include "pack/entry_packer.h"

#include <memory>
#include <vector>

#include "pack/lz_encoder.h"
#include "platform/crc32.h"

// Version of the data format written, stored or compressed: any reader of the
// version-29 format extracts it.
static const uint8_t kPackVersion = 29;

static bool IsCompressedMethod(uint8_t method) { return method > kMethodStored && method <= kMethodBest; }

// Bytes read from an entry's source at a time: one piece of the encoder, which
// then compresses straight from the read buffer.
static const size_t kReadSize = 1 << 20;

static PackStatus StoreData(DataSource &source, ByteSink &sink, PackedEntry *packed) {
  std::vector<uint8_t> buffer(kReadSize);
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

// Streams the entry through the encoder and its output to the sink, so that memory
// does not grow with the entry. When the packed data turns out no smaller than the
// entry (outside a solid archive), it is taken back and the entry stored instead:
// the source is read again. A sink or source that cannot go back keeps the packed
// data, which is larger but sound; a sink that fails to is a write error.
static PackStatus CompressData(DataSource &source, ByteSink &sink, const PackSettings &settings,
                               PackedEntry *packed) {
  std::unique_ptr<LzEncoder> own;
  LzEncoder *encoder = settings.encoder;
  std::vector<uint8_t> buffer(kReadSize), output;
  uint64 dataStart = sink.Position(), total = 0, packSize = 0;
  uint32 crc = 0xFFFFFFFFu;
  auto drain = [&] {
    packSize += output.size();
    bool written = sink.Write(output.data(), output.size());
    output.clear();
    return written;
  };
  for (;;) {
    long n = source.Read(buffer.data(), buffer.size());
    if (n < 0)
      return PackStatus::kReadError;
    if (n == 0)
      break;
    if (total == 0) {
      if (encoder == nullptr) {
        own = std::make_unique<LzEncoder>(settings.method - kMethodStored);
        encoder = own.get();
      }
      encoder->StartEntry(output, settings.solid);
    }
    crc = Crc32(crc, buffer.data(), static_cast<size_t>(n));
    total += static_cast<uint64>(n);
    encoder->Feed(buffer.data(), static_cast<size_t>(n));
    if (!drain())
      return PackStatus::kWriteError;
  }
  if (total != 0) {
    encoder->FinishEntry();
    if (!drain())
      return PackStatus::kWriteError;
  }
  bool store = total == 0 || (!settings.solidArchive && packSize >= total);
  if (store && total != 0 && source.Rewind())
    return sink.Truncate(dataStart) ? StoreData(source, sink, packed) : PackStatus::kWriteError;
  packed->unpSize = total;
  packed->packSize = packSize;
  packed->crc = ~crc;
  packed->method = total == 0 ? kMethodStored : settings.method;
  packed->unpVer = kPackVersion;
  return PackStatus::kOk;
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
