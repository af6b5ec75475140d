// Match finder of the LZ encoder: hash tables over a sliding buffer that keeps the
// decoder's whole 4 MB window of history in front of the bytes being compressed.
//
// Positions are buffer offsets. Each position is inserted once, in increasing order:
// FindMatches inserts the position it searches, Skip inserts the ones the parser
// passes over. Candidates come from three tables: the nearest earlier position with
// the same two bytes (for the short matches of length 2), the nearest with the same
// three bytes, and earlier positions with the same four-byte hash. Those are kept
// either as a chain through every such position, searched to a depth set by the
// level, or (the faster levels) as a bucket of the most recent few per hash value.
// Every candidate is verified against the bytes, so a stale table entry costs time,
// never a wrong match.
//
// Why buckets: on a 4 MB window each chain link is a cache miss that the next one
// depends on, and the walk was 60% of the default level's time on executables. A
// bucket is one cache line, and the candidates' bytes can be fetched all at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// The decoder's window: the largest distance a match may have.
constexpr uint32_t kLzWindowSize = 0x400000;
// New data the buffer holds behind the window: Append takes at most this much at a
// time. Taken in pieces of this size, a slide (4 MB moved, the tables rebased) costs
// about 3 ms per MB of input.
constexpr uint32_t kLzNewDataRoom = 1 << 20;
// Longest match the parser takes: every match form can code it at any distance.
constexpr uint32_t kLzMaxMatch = 257;

struct LzMatch {
  uint32_t length;
  uint32_t distance;
};

struct MatchFinderParams {
  int chainDepth;    // chain or bucket entries searched per position (a bucket
                     // holds kBucketWays)
  bool buckets;      // buckets of recent positions instead of chains
  uint32_t niceLength;  // a match this long ends the search
  int hashBits;      // number of four-byte hash values (chain heads or buckets)
  uint32_t goodLength;  // once a match this long is found, a quarter of the chain
                        // is left to search
};

class LzMatchFinder {
 public:
  explicit LzMatchFinder(const MatchFinderParams &params);

  // Appends up to size bytes after End() and returns how many were taken (at least
  // one when size > 0; all of them when size <= kLzNewDataRoom). Only call when every appended byte has been processed
  // (Position() == End()): old history beyond the window may be dropped.
  size_t Append(const uint8_t *data, size_t size);
  // Matches never reach before the current position (a new, non-solid entry).
  void ForgetHistory() { historyStart = position; }

  uint32_t Position() const { return position; }
  uint32_t End() const { return end; }
  const uint8_t *Data() const { return buffer.get(); }

  // Searches at Position() and inserts it; advances by one. Writes candidates of
  // strictly increasing length (at least 2, at most min(kLzMaxMatch, bytes left))
  // to out, which has room for kMaxCandidates, and returns their count.
  static constexpr int kMaxCandidates = 40;
  // Positions a bucket keeps: one cache line.
  static constexpr int kBucketWays = 16;
  int FindMatches(LzMatch *out);
  // Inserts the next count positions without searching.
  void Skip(uint32_t count);

  // Length of the match at pos with distance (0 when distance reaches before the
  // history), at most maxLength.
  uint32_t MatchLength(uint32_t pos, uint32_t distance, uint32_t maxLength) const;
  // Largest distance a match at pos may have.
  uint32_t MaxDistance(uint32_t pos) const {
    uint32_t available = pos - historyStart;
    return available < kLzWindowSize ? available : kLzWindowSize;
  }

 private:
  void Insert(uint32_t pos);
  // The four-byte candidates (chain or bucket) for FindMatches.
  template <class Consider>
  void SearchChain(uint32_t pos, uint32_t &best, uint32_t maxLength, Consider &&consider);
  template <class Consider>
  void SearchBucket(uint32_t pos, uint32_t &best, uint32_t maxLength, Consider &&consider);
  void Slide();
  uint32_t Hash4(uint32_t pos) const;
  // The chain is a ring over absolute positions, which sliding does not change.
  uint32_t ChainSlot(uint32_t pos) const { return (pos + slideTotal) & (kLzWindowSize - 1); }

  MatchFinderParams params;
  // Zero-filled arrays from calloc: the system hands out zero pages as they are first
  // touched, so a small input does not pay for clearing 25 MB of tables (a memset
  // of them was most of the time for inputs under 1 MB).
  struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
  };
  template <class T>
  using ZeroedArray = std::unique_ptr<T[], FreeDeleter>;
  template <class T>
  static ZeroedArray<T> Zeroed(size_t count) {
    T *array = static_cast<T *>(std::calloc(count, sizeof(T)));
    if (array == nullptr)
      throw std::bad_alloc();
    return ZeroedArray<T>(array);
  }
  static void Rebase(uint32_t *table, size_t count, uint32_t delta);

  ZeroedArray<uint8_t> buffer;  // window history + bytes to compress + zero padding
  ZeroedArray<uint32_t> head2, head3;
  ZeroedArray<uint32_t> head4;  // chain heads, or buckets of kBucketWays entries, newest first
  ZeroedArray<uint32_t> chain;  // empty with buckets
  uint32_t position = 0;      // next position to search or skip
  uint32_t end = 0;           // end of the appended bytes
  uint32_t historyStart = 0;  // first position matches may reach
  uint32_t slideTotal = 0;    // bytes dropped from the front so far (modulo 2^32)
};
