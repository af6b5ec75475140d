// Match copies inside the LZ window, the quick way: without masking positions, and by
// words where the source is at least a word behind the destination.
//
// A match copies byte by byte in increasing order, so a distance below the length
// repeats the last distance bytes. A word copy gives the same bytes when the distance
// is at least the word size: every word it reads is complete before it is read. The
// last word is placed to end exactly at the match end: the bytes after a match are old
// window contents that a later match from almost 4 MB back may still read, so a copy
// never writes past its match.
#pragma once

#include "platform/system_types.h"

inline uint32 LoadWord32(const byte *p) {
  uint32 v;
  __builtin_memcpy(&v, p, 4);
  return v;
}
inline uint64 LoadWord64(const byte *p) {
  uint64 v;
  __builtin_memcpy(&v, p, 8);
  return v;
}
inline void StoreWord32(byte *p, uint32 v) { __builtin_memcpy(p, &v, 4); }
inline void StoreWord64(byte *p, uint64 v) { __builtin_memcpy(p, &v, 8); }
inline uint16 LoadWord16(const byte *p) {
  uint16 v;
  __builtin_memcpy(&v, p, 2);
  return v;
}
inline void StoreWord16(byte *p, uint16 v) { __builtin_memcpy(p, &v, 2); }

// Copies fewer than 8 bytes whose source is complete before the copy starts (it ends
// at or before the destination, or lies apart from it): two overlapping words of the
// largest size that fits, instead of a loop whose count the branch predictor misses.
inline void CopyShort(byte *to, const byte *from, uint32 length) {
  if (length >= 4) {
    uint32 head = LoadWord32(from);
    uint32 tail = LoadWord32(from + length - 4);
    StoreWord32(to, head);
    StoreWord32(to + length - 4, tail);
  } else if (length >= 2) {
    uint16 head = LoadWord16(from);
    byte last = from[length - 1];
    StoreWord16(to, head);
    to[length - 1] = last;
  } else if (length == 1) {
    to[0] = from[0];
  }
}

// Copies length bytes from distance bytes back, where neither
// the destination nor the source passes an end of the window buffer: to - distance
// and to + length both lie inside it.
inline void CopyUnmasked(byte *to, uint32 length, uint32 distance) {
  const byte *from = to - distance;
  if (distance >= 8) {
    if (length < 8) {
      CopyShort(to, from, length);
      return;
    }
    uint32 i = 0;
    for (; i + 8 <= length; i += 8) StoreWord64(to + i, LoadWord64(from + i));
    if (i < length) StoreWord64(to + length - 8, LoadWord64(from + length - 8));
    return;
  }
  if (distance == 1 && length >= 8) {
    // A run of one byte value: eight at a time, the last eight ending at the match end.
    uint64 run = 0x0101010101010101ull * from[0];
    uint32 i = 0;
    for (; i + 8 <= length; i += 8) StoreWord64(to + i, run);
    StoreWord64(to + length - 8, run);
    return;
  }
  if (distance >= 4 && length >= 4) {
    // Words of 4 are complete before they are read when the distance is 4 to 7.
    uint32 i = 0;
    for (; i + 4 <= length; i += 4) StoreWord32(to + i, LoadWord32(from + i));
    if (i < length) StoreWord32(to + length - 4, LoadWord32(from + length - 4));
    return;
  }
  for (uint32 i = 0; i < length; i++) to[i] = from[i];
}

// Copies length bytes from `from` to `to` where the two stretches do not overlap (a
// match whose source lies at the top of the window while its destination has wrapped
// to the bottom); both lie inside the window buffer.
inline void CopyDisjoint(byte *to, const byte *from, uint32 length) {
  if (length < 8) {
    CopyShort(to, from, length);
    return;
  }
  uint32 i = 0;
  for (; i + 8 <= length; i += 8) StoreWord64(to + i, LoadWord64(from + i));
  if (i < length) StoreWord64(to + length - 8, LoadWord64(from + length - 8));
}
