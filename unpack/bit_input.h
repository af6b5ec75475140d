// BitInput: the most-significant-bit-first reader that every decoder of compressed
// data reads through. It holds a 32 KB byte buffer and a bit position in it; the
// decompressor refills the buffer from the packed-data stream (Decompressor::
// RefillInput), the filter records and programs are read from private copies.
//
// The buffer is followed by kPadding bytes that are zero when the buffer is made and
// that the refill keeps zero behind the valid data: a decoder that runs past its data
// on a corrupt stream reads invented zeros, never memory outside the buffer, and its
// own checks (inAddr against the count of valid bytes) tell that it has overrun.
#pragma once

#include "platform/system_types.h"

// The 4 bytes at p as a big-endian number: one load and a byte swap (the targets are
// little-endian machines).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "BigEndian32 assumes a little-endian machine");
inline uint32 BigEndian32(const byte *p) {
  uint32 word;
  __builtin_memcpy(&word, p, 4);
  return __builtin_bswap32(word);
}

class BitInput {
 public:
  static constexpr int kBufferSize = 0x8000;
  // Room behind the buffer for every read that may pass the valid data before a
  // check stops the reader: the peek of GetBits (4 bytes), one LZ symbol with all its
  // fields (8 bytes) past the last check, a code-table header (21 bytes), and a
  // PPM byte taken up to 30 bytes before the end of a full buffer.
  static constexpr int kPadding = 64;

  // Allocates and zeroes the buffer; an allocation failure is the fatal memory error.
  BitInput();
  ~BitInput();
  BitInput(const BitInput &) = delete;
  BitInput &operator=(const BitInput &) = delete;

  // The next 16 bits, not consumed. The bytes at inAddr, inAddr+1, inAddr+2 as a
  // big-endian number, shifted by the bits already taken; read as one word (the
  // fourth byte falls out of the result).
  uint32 GetBits() const { return (BigEndian32(inBuf + inAddr) << inBit) >> 16; }
  // Consumes n bits (0..16).
  void AddBits(uint32 n) {
    uint32 bits = static_cast<uint32>(inBit) + n;
    inAddr += static_cast<int>(bits >> 3);
    inBit = static_cast<int>(bits & 7);
  }
  // Reads an n-bit field (1..16), most significant bit first.
  uint32 ReadBits(uint32 n) {
    uint32 value = GetBits() >> (16 - n);
    AddBits(n);
    return value;
  }
  // Moves to the next byte boundary (nothing when already there).
  void AlignToByte() { AddBits((8 - static_cast<uint32>(inBit)) & 7); }
  // Bits consumed from the start of the buffer.
  int64 BitPosition() const { return static_cast<int64>(inAddr) * 8 + inBit; }

  int inAddr = 0;
  int inBit = 0;
  byte *inBuf = nullptr;
};

// A reader's position as a hot loop keeps it: in locals that stores into other
// buffers cannot touch, so the compiler holds them in registers. Same reads as
// BitInput; the loop takes the position from its BitInput and gives it back.
struct BitCursor {
  explicit BitCursor(const BitInput &input)
      : buf(input.inBuf), addr(static_cast<uint32>(input.inAddr)), bit(static_cast<uint32>(input.inBit)) {}
  void StoreTo(BitInput &input) const {
    input.inAddr = static_cast<int>(addr);
    input.inBit = static_cast<int>(bit);
  }
  uint32 GetBits() const { return (BigEndian32(buf + addr) << bit) >> 16; }
  void AddBits(uint32 n) {
    bit += n;
    addr += bit >> 3;
    bit &= 7;
  }
  uint32 ReadBits(uint32 n) {
    uint32 value = GetBits() >> (16 - n);
    AddBits(n);
    return value;
  }

  const byte *buf;
  uint32 addr;
  uint32 bit;
};
