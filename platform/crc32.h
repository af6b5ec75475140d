// CRC-32 of archive headers, entry data, filter programs and message keys: the
// reflected CRC with polynomial 0xEDB88320 (the common zip/PNG CRC).
//
// The update works on the raw register: callers start from 0xFFFFFFFF and
// complement the final value themselves, so that a CRC can be continued over
// pieces (Crc32(0xFFFFFFFF, a+b) == Crc32(Crc32(0xFFFFFFFF, a), b)).
//
// Two ways compute the same register: a portable one (eight tables, eight bytes
// per step) and, on x86 processors with the carry-less multiply instruction, one
// that folds 64 bytes per step (platform/crc32_folding.cpp). Crc32 picks the
// second when the processor has it; the choice is made once, by CPUID.
#pragma once

#include "platform/system_types.h"

// Builds the tables and asks the processor which way to take. Called at the start
// of script reading and of extraction; Crc32 also does it on first use, so calling
// it is optional.
void InitCrc32Table();

// Continues the register crc over size bytes at data and returns the new register.
uint32 Crc32(uint32 crc, const void *data, size_t size);

// The finished CRC-32 of one buffer: ~Crc32(0xFFFFFFFF, data, size).
uint32 Crc32Of(const void *data, size_t size);

// The two ways on their own, for the tests and benchmarks that compare them; both
// take and return the raw register like Crc32 and accept any length and alignment.
uint32 Crc32Portable(uint32 crc, const void *data, size_t size);
// True when this processor (and this build) can run Crc32Folding.
bool Crc32FoldingSupported();
// Only when Crc32FoldingSupported(): an illegal instruction otherwise.
uint32 Crc32Folding(uint32 crc, const void *data, size_t size);
