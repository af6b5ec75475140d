// BitInput: the most-significant-bit-first reader that every decoder of compressed
// data reads through. It holds a 32 KB byte buffer and a bit position in it; the
// decompressor refills the buffer from its packed source (Decompressor::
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
  // fields (8 bytes) past the last check, the quick LZ run's 8-byte loads for one
  // symbol (up to 22 bytes past the byte being read), a code-table header (21 bytes),
  // and a PPM byte taken up to 30 bytes before the end of a full buffer.
  static constexpr int kPadding = 64;

  // The buffer is part of the object, zeroed with it.
  BitInput() = default;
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
  byte inBuf[kBufferSize + kPadding] = {};
};

inline uint64 BigEndian64(const byte *p) {
  uint64 word;
  __builtin_memcpy(&word, p, 8);
  return __builtin_bswap64(word);
}

// A hot loop's reader: the next 56 to 63 bits in a left-aligned 64-bit word held in a
// local, so that a symbol costs a shift of the word instead of a load and a byte swap
// per field. Reads the same bits as BitInput; the loop takes the position from its
// BitInput and gives it back.
//
// Refill is branch-free: it loads the 8 bytes at next, ORs them in behind the valid
// bits and advances next by the whole bytes that fit. The bits it ORs in beyond the
// counted ones are either zero or the same stream bits a later refill brings again,
// so OR-ing them twice changes nothing. After a refill at least 56 bits are valid;
// the caller refills before it may need more than it has left. Loads reach 8 bytes
// past next, which the caller keeps inside the buffer and its padding.
struct BitBuffer64 {
  explicit BitBuffer64(const BitInput &input)
      : buf(input.inBuf), next(input.inBuf + input.inAddr) {
    Refill();
    AddBits(static_cast<uint32>(input.inBit));
  }
  void StoreTo(BitInput &input) const {
    uint32 position = static_cast<uint32>(next - buf) * 8 - count;
    input.inAddr = static_cast<int>(position >> 3);
    input.inBit = static_cast<int>(position & 7);
  }
  void Refill() {
    bits |= BigEndian64(next) >> count;
    next += (63 - count) >> 3;
    count |= 56;
  }
  // The next 16 bits, not consumed (as BitInput::GetBits).
  uint32 GetBits() const { return static_cast<uint32>(bits >> 48); }
  // Consumes n bits (0..count).
  void AddBits(uint32 n) {
    bits <<= n;
    count -= n;
  }
  // Reads an n-bit field (1..16), most significant bit first.
  uint32 ReadBits(uint32 n) {
    uint32 value = static_cast<uint32>(bits >> (64 - n));
    AddBits(n);
    return value;
  }
  // Reads an n-bit field where n may be 0 (0..16; 0 reads nothing and gives 0),
  // without a branch on n: the extra bits of lengths and distances, whose count is
  // zero for some slots and unpredictable from one symbol to the next.
  uint32 ReadField(uint32 n) {
    uint32 value = static_cast<uint32>((bits >> 1) >> (63 - n));
    AddBits(n);
    return value;
  }
  // Offset of the next byte to load: at most 8 bytes past the byte being read.
  uint32 LoadOffset() const { return static_cast<uint32>(next - buf); }

  const byte *buf;
  const byte *next;
  uint64 bits = 0;
  uint32 count = 0;
};
