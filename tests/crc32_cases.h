// The cases of CRC-32: every way of computing it (the chosen one, the eight tables,
// the carry-less folding) against the bitwise definition, on every short length at
// every alignment, on large buffers, and continued over pieces; and the folding
// constants recomputed from their definitions. The same cases run on the host
// (tests/host/crc32_test.cpp) and, built for Windows, under Wine
// (tests/win32/crc32_test.cpp), where the module's compiler and flags make the code.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/crc32.h"
#include "platform/crc32_fold_constants.h"

namespace crc32_test {

// The definition: one bit at a time, on the raw register.
inline uint32 BitwiseCrc(uint32 reg, const uint8_t *data, size_t size) {
  for (size_t i = 0; i < size; i++) {
    reg ^= data[i];
    for (int bit = 0; bit < 8; bit++)
      reg = (reg & 1) != 0 ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
  }
  return reg;
}

// Bytes in which every bit changes (a fixed linear congruential sequence).
inline std::vector<uint8_t> NoiseBytes(size_t size, uint32 seed = 12345) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; i++) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(seed >> 23);
  }
  return bytes;
}

using CrcFunction = uint32 (*)(uint32, const void *, size_t);

struct CrcPath {
  const char *name;
  CrcFunction function;
  bool needsFolding;
};

class Crc32Path : public ::testing::TestWithParam<CrcPath> {
 protected:
  void SetUp() override {
    InitCrc32Table();
    if (GetParam().needsFolding && !Crc32FoldingSupported())
      GTEST_SKIP() << "this processor has no carry-less multiply";
  }
  uint32 Run(uint32 reg, const uint8_t *data, size_t size) const {
    return GetParam().function(reg, data, size);
  }
};

TEST_P(Crc32Path, GivesTheStandardCheckValues) {
  const uint8_t *digits = reinterpret_cast<const uint8_t *>("123456789");
  EXPECT_EQ(~Run(0xFFFFFFFFu, digits, 9), 0xCBF43926u);
  EXPECT_EQ(~Run(0xFFFFFFFFu, digits, 0), 0u);
  std::string fox(100, '-');
  fox += "The quick brown fox jumps over the lazy dog";
  const uint8_t *text = reinterpret_cast<const uint8_t *>(fox.data());
  EXPECT_EQ(~Run(0xFFFFFFFFu, text + 100, fox.size() - 100), 0x414FA339u);
}

TEST_P(Crc32Path, AgreesWithTheDefinitionOnEveryByteValue) {
  for (int b = 0; b < 256; b++) {
    uint8_t one = static_cast<uint8_t>(b);
    EXPECT_EQ(Run(0xFFFFFFFFu, &one, 1), BitwiseCrc(0xFFFFFFFFu, &one, 1)) << "byte " << b;
  }
}

// Lengths around the folding threshold (64), its 16-byte blocks and its tail, and
// the tables' 8-byte steps, each starting at every offset within 16 bytes and from
// several registers (the register must enter the first block exactly once).
TEST_P(Crc32Path, AgreesWithTheDefinitionOnEveryShortLengthAndAlignment) {
  const std::vector<uint8_t> noise = NoiseBytes(300 + 16);
  const uint32 registers[] = {0xFFFFFFFFu, 0u, 0x89ABCDEFu};
  for (size_t length = 0; length <= 300; length++) {
    for (size_t offset = 0; offset < 16; offset++) {
      for (uint32 reg : registers) {
        const uint8_t *p = noise.data() + offset;
        ASSERT_EQ(Run(reg, p, length), BitwiseCrc(reg, p, length))
            << "length " << length << " offset " << offset << " register " << reg;
      }
    }
  }
}

TEST_P(Crc32Path, AgreesWithTheDefinitionOnLargeBuffers) {
  const size_t sizes[] = {4096, 65536 + 13, (1u << 20) + 7, (3u << 20) + 63};
  const std::vector<uint8_t> noise = NoiseBytes((3u << 20) + 63 + 3, 777);
  for (size_t size : sizes) {
    for (size_t offset : {0, 3}) {
      const uint8_t *p = noise.data() + offset;
      EXPECT_EQ(Run(0xFFFFFFFFu, p, size), BitwiseCrc(0xFFFFFFFFu, p, size))
          << "size " << size << " offset " << offset;
    }
  }
  // Long runs of one value: zero lanes and all-ones lanes fold too.
  for (uint8_t fill : {0x00, 0xFF}) {
    std::vector<uint8_t> run(100000, fill);
    EXPECT_EQ(Run(0xFFFFFFFFu, run.data(), run.size()),
              BitwiseCrc(0xFFFFFFFFu, run.data(), run.size()))
        << "fill " << static_cast<int>(fill);
  }
}

// A buffer cut at every point into two pieces, and into many pieces of changing
// sizes, gives the register of the whole.
TEST_P(Crc32Path, ContinuesOverPieces) {
  const std::vector<uint8_t> noise = NoiseBytes(1000, 99);
  const uint32 whole = BitwiseCrc(0xFFFFFFFFu, noise.data(), noise.size());
  for (size_t cut = 0; cut <= noise.size(); cut++) {
    uint32 reg = Run(0xFFFFFFFFu, noise.data(), cut);
    ASSERT_EQ(Run(reg, noise.data() + cut, noise.size() - cut), whole) << "cut at " << cut;
  }
  for (size_t step = 1; step <= 200; step += 13) {
    uint32 reg = 0xFFFFFFFFu;
    size_t at = 0;
    for (size_t piece = step; at < noise.size(); piece = piece * 7 % 211 + 1) {
      size_t n = piece < noise.size() - at ? piece : noise.size() - at;
      reg = Run(reg, noise.data() + at, n);
      at += n;
    }
    ASSERT_EQ(reg, whole) << "pieces from " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(AllWays, Crc32Path,
                         ::testing::Values(CrcPath{"chosen", Crc32, false},
                                           CrcPath{"tables", Crc32Portable, false},
                                           CrcPath{"folding", Crc32Folding, true}),
                         [](const ::testing::TestParamInfo<CrcPath> &info) {
                           return std::string(info.param.name);
                         });

// The generator with x^32: 0x104C11DB7.
inline uint64 PolyMulMod(uint64 a, uint64 b) {
  uint64 product = 0;
  for (int bit = 0; bit < 32; bit++) {
    if ((b >> bit) & 1) product ^= a << bit;
  }
  for (int bit = 63; bit >= 32; bit--) {
    if ((product >> bit) & 1) product ^= 0x104C11DB7ull << (bit - 32);
  }
  return product;
}

// x^n mod P, by squaring and multiplying.
inline uint64 PowerOfXMod(int n) {
  uint64 result = 1, base = 2;
  for (; n > 0; n >>= 1) {
    if (n & 1) result = PolyMulMod(result, base);
    base = PolyMulMod(base, base);
  }
  return result;
}

inline uint64 Reflect(uint64 value, int bits) {
  uint64 out = 0;
  for (int i = 0; i < bits; i++) out |= ((value >> i) & 1) << (bits - 1 - i);
  return out;
}

TEST(Crc32FoldConstants, MatchTheirDefinitions) {
  auto fold = [](int n) { return Reflect(PowerOfXMod(n), 32) << 1; };
  EXPECT_EQ(kCrcFold512High, fold(4 * 128 + 32));
  EXPECT_EQ(kCrcFold512Low, fold(4 * 128 - 32));
  EXPECT_EQ(kCrcFold128High, fold(128 + 32));
  EXPECT_EQ(kCrcFold128Low, fold(128 - 32));
  EXPECT_EQ(kCrcFold64, fold(64));
  EXPECT_EQ(kCrcPolyReflected, Reflect(0x104C11DB7ull, 33));
  // floor(x^64 / P) by long division.
  uint64 quotient = 0;
  unsigned __int128 remainder = static_cast<unsigned __int128>(1) << 64;
  for (int bit = 32; bit >= 0; bit--) {
    if ((remainder >> (bit + 32)) & 1) {
      quotient |= 1ull << bit;
      remainder ^= static_cast<unsigned __int128>(0x104C11DB7ull) << bit;
    }
  }
  EXPECT_EQ(kCrcBarrettMu, Reflect(quotient, 33));
}

}  // namespace crc32_test
