// CRC-32: the standard check value, continuation over pieces, and the table
// against the bitwise definition.
#include "platform/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint32 BitwiseCrc(const std::string &data) {
  uint32 crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int i = 0; i < 8; i++)
      crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

TEST(Crc32, CheckValueOfTheStandardTestString) {
  EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32Of("", 0), 0u);
}

TEST(Crc32, RegisterContinuesAcrossPieces) {
  std::string text = "The quick brown fox jumps over the lazy dog";
  uint32 reg = Crc32(0xFFFFFFFFu, text.data(), 10);
  reg = Crc32(reg, text.data() + 10, text.size() - 10);
  EXPECT_EQ(~reg, Crc32Of(text.data(), text.size()));
  EXPECT_EQ(~reg, 0x414FA339u);
}

TEST(Crc32, TableMatchesBitwiseDefinitionForEveryByte) {
  for (int b = 0; b < 256; b++) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Crc32Of(one.data(), 1), BitwiseCrc(one)) << "byte " << b;
  }
}

}  // namespace
