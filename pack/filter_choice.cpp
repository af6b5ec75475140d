#include "pack/filter_choice.h"

#include <cmath>
#include <cstring>

#include "unpack/standard_filters.h"

namespace {

uint32_t Le16(const uint8_t *p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t *p) { return Le16(p) | Le16(p + 2) << 16; }

FilterRegion Whole(FilterParams params, uint32_t unit = 1) {
  FilterRegion region;
  region.length = kToTheEnd;
  region.params = params;
  region.unit = unit;
  return region;
}

// PE images for i386 or x86-64, and ELF files for the same machines.
bool IsX86Executable(const uint8_t *data, size_t size) {
  if (size >= 0x40 && data[0] == 'M' && data[1] == 'Z') {
    uint32_t pe = Le32(data + 0x3C);
    if (pe > size - 6 || size < 6) return false;
    if (std::memcmp(data + pe, "PE\0\0", 4) != 0) return false;
    uint32_t machine = Le16(data + pe + 4);
    return machine == 0x14C || machine == 0x8664;
  }
  if (size >= 20 && std::memcmp(data, "\x7F" "ELF", 4) == 0 && data[5] == 1) {
    uint32_t machine = Le16(data + 18);
    return machine == 3 || machine == 62;
  }
  return false;
}

// The sample frames of an uncompressed PCM wave file.
bool WaveAudio(const uint8_t *data, size_t size, FilterRegion *region) {
  if (size < 44 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  uint32_t frame = 0;
  for (size_t at = 12; at + 8 <= size;) {
    uint32_t chunk = Le32(data + at + 4);
    if (std::memcmp(data + at, "fmt ", 4) == 0 && chunk >= 16 && at + 8 + 16 <= size) {
      uint32_t format = Le16(data + at + 8);
      uint32_t bits = Le16(data + at + 8 + 14);
      if ((format == 1 || format == 0xFFFE) && bits % 8 == 0) frame = Le16(data + at + 8 + 12);
    } else if (std::memcmp(data + at, "data", 4) == 0) {
      if (frame == 0 || frame > 32) return false;
      *region = Whole({AudioPredict, frame, 0}, frame);
      region->start = at + 8;
      region->length = chunk;
      return true;
    }
    at += 8 + static_cast<size_t>(chunk) + (chunk & 1);
  }
  return false;
}

// The pixel rows of an uncompressed 24-bit bitmap whose rows hold whole pixels; its
// pixels are stored blue, green, red.
bool BitmapImage(const uint8_t *data, size_t size, FilterRegion *region) {
  if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t pixels = Le32(data + 10);
  int32_t width = static_cast<int32_t>(Le32(data + 18));
  int32_t height = static_cast<int32_t>(Le32(data + 22));
  if (Le32(data + 14) < 40 || Le16(data + 28) != 24 || Le32(data + 30) != 0 || width <= 0 || height == 0)
    return false;
  uint64_t stride = (static_cast<uint64_t>(width) * 3 + 3) / 4 * 4;
  if (stride % 3 != 0 || stride * 2 > MaxFilterBlock(RgbImage) || pixels >= size) return false;
  uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  *region = Whole({RgbImage, static_cast<uint32_t>(stride), 2}, static_cast<uint32_t>(stride));
  region->start = pixels;
  region->length = stride * rows;
  return true;
}

// Order-0 entropy in bits per byte of a histogram of n bytes.
double Entropy(const uint32_t *counts, size_t n) {
  double bits = 0;
  for (int i = 0; i < 256; i++) {
    if (counts[i] == 0) continue;
    double p = static_cast<double>(counts[i]) / static_cast<double>(n);
    bits -= p * std::log2(p);
  }
  return bits;
}

// Records of a fixed width show as bytes that are close to the byte one record
// before: for each candidate width, the entropy of the differences at that distance
// is compared with the entropy of the bytes themselves over samples of the data.
// A width wins when it cuts the entropy by a quarter; text and code never do.
uint32_t RecordWidth(const uint8_t *data, size_t size) {
  constexpr size_t kSample = 0x8000;
  constexpr uint32_t kMaxWidth = 32;
  if (size < 4 * kSample) return 0;
  uint32_t plain[256] = {};
  std::vector<uint32_t> counts((kMaxWidth + 1) * 256);
  uint32_t *delta[kMaxWidth + 1];
  for (uint32_t w = 0; w <= kMaxWidth; w++) delta[w] = &counts[w * 256];
  size_t n = 0;
  for (size_t part = 0; part < 3; part++) {
    size_t from = (size - kSample) / 2 * part;
    for (size_t i = from + kMaxWidth; i < from + kSample; i++) {
      plain[data[i]]++;
      for (uint32_t w = 1; w <= kMaxWidth; w++) delta[w][static_cast<uint8_t>(data[i] - data[i - w])]++;
      n++;
    }
  }
  double base = Entropy(plain, n);
  double best = base * 0.75;
  uint32_t width = 0;
  for (uint32_t w = 1; w <= kMaxWidth; w++) {
    double e = Entropy(delta[w], n);
    if (e < best) {
      best = e;
      width = w;
    }
  }
  return width;
}

}  // namespace

std::vector<FilterRegion> ChooseFilters(const uint8_t *data, size_t size) {
  // The first record of a kind carries its program text (up to 216 bytes): regions
  // smaller than this would not pay it back.
  constexpr uint64_t kMinRegion = 4096;
  FilterRegion region;
  if (IsX86Executable(data, size)) region = Whole({X86Call, 0, 0});
  else if (!WaveAudio(data, size, &region) && !BitmapImage(data, size, &region)) {
    uint32_t width = RecordWidth(data, size);
    if (width != 0) region = Whole({DeltaChannels, width, 0}, width);
  }
  // What is known of the entry: the region within data when data is all of it.
  uint64_t seen = region.start < size ? std::min<uint64_t>(region.length, size - region.start) : 0;
  if (region.params.kind == 0 || seen < kMinRegion) return {};
  return {region};
}
