// Constants of the folding CRC-32 (platform/crc32_folding.cpp), in the bit-reflected
// order of the register. P is the generator 0x104C11DB7 written with x^32 first;
// "reflected" means bit i and bit 31-i exchanged (32-bit values) or bit i and bit
// 32-i (33-bit values).
//
// A carry-less product of two reflected values lands one bit too low (a 64x64
// product has 127 bits, not 128), which is why each folding constant is the
// reflected remainder shifted left by one: FoldConstant(n) = reflect32(x^n mod P) << 1.
// tests/host/crc32_test.cpp recomputes every value here.
#pragma once

#include "platform/system_types.h"

// Folding four 128-bit lanes across 512 bits: x^(4*128+32) and x^(4*128-32).
constexpr uint64 kCrcFold512High = 0x154442BD4ull;
constexpr uint64 kCrcFold512Low = 0x1C6E41596ull;
// Folding one lane across 128 bits: x^(128+32) and x^(128-32).
constexpr uint64 kCrcFold128High = 0x1751997D0ull;
constexpr uint64 kCrcFold128Low = 0x0CCAA009Eull;
// Folding 96 bits to 64: x^64.
constexpr uint64 kCrcFold64 = 0x163CD6124ull;
// Barrett reduction of 64 bits to the 32-bit register: reflect33(P) and
// reflect33(floor(x^64 / P)).
constexpr uint64 kCrcPolyReflected = 0x1DB710641ull;
constexpr uint64 kCrcBarrettMu = 0x1F7011641ull;
