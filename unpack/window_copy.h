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

// Copies length bytes from distance bytes back, where neither
// the destination nor the source passes an end of the window buffer: to - distance
// and to + length both lie inside it.
inline void CopyUnmasked(byte *to, uint32 length, uint32 distance) {
  const byte *from = to - distance;
  if (distance >= 8) {
    if (length >= 8) {
      uint32 i = 0;
      for (; i + 8 <= length; i += 8) StoreWord64(to + i, LoadWord64(from + i));
      if (i < length) StoreWord64(to + length - 8, LoadWord64(from + length - 8));
    } else if (length >= 4) {
      StoreWord32(to, LoadWord32(from));
      StoreWord32(to + length - 4, LoadWord32(from + length - 4));
    } else {
      for (uint32 i = 0; i < length; i++) to[i] = from[i];
    }
    return;
  }
  if (distance == 1) {
    byte value = from[0];
    for (uint32 i = 0; i < length; i++) to[i] = value;
    return;
  }
  for (uint32 i = 0; i < length; i++) to[i] = from[i];
}
