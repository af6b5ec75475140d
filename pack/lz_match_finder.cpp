#include "pack/lz_match_finder.h"

#include <algorithm>
#include <cstring>

namespace {

// The buffer holds the window of history plus kLzNewDataRoom of new data; sliding
// moves the last window of bytes to the front when it is full.
constexpr uint32_t kNewDataRoom = kLzNewDataRoom;
constexpr uint32_t kPadding = 16;  // hashes at the last positions read past the end
constexpr int kHash3Bits = 16;
constexpr uint32_t kInsertAhead = 12;  // + 4 bytes hashed stays inside kPadding

inline uint32_t Read32(const uint8_t *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

LzMatchFinder::LzMatchFinder(const MatchFinderParams &params)
    : params(params),
      buffer(Zeroed<uint8_t>(kLzWindowSize + kNewDataRoom + kPadding)),
      head2(Zeroed<uint32_t>(1u << 16)),
      head3(Zeroed<uint32_t>(1u << kHash3Bits)),
      head4(Zeroed<uint32_t>((size_t{1} << params.hashBits) * (params.buckets ? kBucketWays : 1))),
      chain(params.buckets ? nullptr : Zeroed<uint32_t>(kLzWindowSize)) {}

uint32_t LzMatchFinder::Hash4(uint32_t pos) const {
  return (Read32(&buffer[pos]) * 2654435761u) >> (32 - params.hashBits);
}

size_t LzMatchFinder::Append(const uint8_t *data, size_t size) {
  if (end + size > kLzWindowSize + kNewDataRoom && end > kLzWindowSize)
    Slide();
  size_t taken = std::min<size_t>({size, kNewDataRoom, kLzWindowSize + kNewDataRoom - end});
  std::memcpy(&buffer[end], data, taken);
  end += static_cast<uint32_t>(taken);
  std::memset(&buffer[end], 0, kPadding);
  return taken;
}

// Keeps the last window of bytes; table entries move with them, entries that fall
// off the front become 0 (a real position, checked like any other candidate).
void LzMatchFinder::Slide() {
  uint32_t delta = end - kLzWindowSize;
  std::memmove(&buffer[0], &buffer[delta], kLzWindowSize);
  Rebase(head2.get(), 1u << 16, delta);
  Rebase(head3.get(), 1u << kHash3Bits, delta);
  Rebase(head4.get(), (size_t{1} << params.hashBits) * (params.buckets ? kBucketWays : 1), delta);
  if (chain)
    Rebase(chain.get(), kLzWindowSize, delta);
  slideTotal += delta;
  end -= delta;
  position -= delta;
  historyStart = historyStart > delta ? historyStart - delta : 0;
}

void LzMatchFinder::Rebase(uint32_t *table, size_t count, uint32_t delta) {
  for (size_t i = 0; i < count; i++)
    table[i] = table[i] > delta ? table[i] - delta : 0;
}

void LzMatchFinder::Insert(uint32_t pos) {
  // Positions are inserted in order: the table entry of a position a few bytes on
  // is fetched now, so that its cache miss overlaps the work in between (the
  // padding after the data keeps the hash inside the buffer).
  uint32_t ahead = Hash4(pos + kInsertAhead);
  __builtin_prefetch(&head4[size_t{ahead} * (params.buckets ? kBucketWays : 1)]);
  const uint8_t *p = &buffer[pos];
  head2[p[0] | (p[1] << 8)] = pos;
  head3[((Read32(p) & 0xFFFFFF) * 506832829u) >> (32 - kHash3Bits)] = pos;
  uint32_t h = Hash4(pos);
  if (params.buckets) {
    uint32_t *bucket = &head4[size_t{h} * kBucketWays];
    // Through a copy: memcpy of a constant size is inlined, memmove was a library
    // call that cost a sixth of the time.
    uint32_t older[kBucketWays - 1];
    std::memcpy(older, bucket, sizeof(older));
    std::memcpy(bucket + 1, older, sizeof(older));
    bucket[0] = pos;
  } else {
    chain[ChainSlot(pos)] = head4[h];
    head4[h] = pos;
  }
}

void LzMatchFinder::Skip(uint32_t count) {
  for (uint32_t i = 0; i < count && position < end; i++)
    Insert(position++);
}

uint32_t LzMatchFinder::MatchLength(uint32_t pos, uint32_t distance, uint32_t maxLength) const {
  if (distance == 0 || distance > MaxDistance(pos))
    return 0;
  const uint8_t *a = &buffer[pos];
  const uint8_t *b = a - distance;
  uint32_t len = 0;
  while (len + 8 <= maxLength) {
    uint64_t x, y;
    std::memcpy(&x, a + len, 8);
    std::memcpy(&y, b + len, 8);
    if (x != y)
      return len + static_cast<uint32_t>(__builtin_ctzll(x ^ y) >> 3);
    len += 8;
  }
  while (len < maxLength && a[len] == b[len])
    len++;
  return len;
}

template <class Consider>
void LzMatchFinder::SearchChain(uint32_t pos, uint32_t &best, uint32_t maxLength, Consider &&consider) {
  uint32_t cand = head4[Hash4(pos)];
  int depth = params.chainDepth;
  if (best >= params.goodLength)
    depth = (depth + 3) / 4;
  for (; depth > 0 && best < params.niceLength && best < maxLength; depth--) {
    // The link is loaded before the candidate is checked so that the two cache
    // misses overlap (the compiler may not move it: stores to out could alias it).
    uint32_t next = chain[ChainSlot(cand)];
    __builtin_prefetch(&buffer[next]);
    uint32_t before = best;
    if (!consider(cand) || next >= cand)
      break;
    if (before < params.goodLength && best >= params.goodLength)
      depth = (depth + 3) / 4;
    cand = next;
  }
}

template <class Consider>
void LzMatchFinder::SearchBucket(uint32_t pos, uint32_t &best, uint32_t maxLength, Consider &&consider) {
  const uint32_t *bucket = &head4[size_t{Hash4(pos)} * kBucketWays];
  int ways = std::min(params.chainDepth, kBucketWays);
  for (int i = 0; i < ways; i++)
    __builtin_prefetch(&buffer[bucket[i]]);
  for (int i = 0; i < ways && best < params.niceLength && best < maxLength; i++) {
    // Newest first: once one is out of reach, the rest are too.
    if (!consider(bucket[i]))
      break;
  }
}

int LzMatchFinder::FindMatches(LzMatch *out) {
  uint32_t pos = position;
  uint32_t maxLength = std::min(kLzMaxMatch, end - pos);
  uint32_t maxDistance = MaxDistance(pos);
  int count = 0;
  uint32_t best = 1;
  // False when cand is out of reach or no more candidates can be taken.
  auto consider = [&](uint32_t cand) {
    uint32_t distance = pos - cand;
    if (cand >= pos || distance > maxDistance || count == kMaxCandidates)
      return false;
    if (buffer[cand + best] != buffer[pos + best] && best < maxLength)
      return true;
    uint32_t len = MatchLength(pos, distance, maxLength);
    if (len > best) {
      best = len;
      out[count++] = {len, distance};
    }
    return true;
  };
  if (maxLength >= 2) {
    const uint8_t *p = &buffer[pos];
    consider(head2[p[0] | (p[1] << 8)]);
    if (maxLength >= 3)
      consider(head3[((Read32(p) & 0xFFFFFF) * 506832829u) >> (32 - kHash3Bits)]);
    if (maxLength >= 4) {
      if (params.buckets)
        SearchBucket(pos, best, maxLength, consider);
      else
        SearchChain(pos, best, maxLength, consider);
    }
  }
  Insert(pos);
  position++;
  return count;
}
