// CRC-32 of archive headers, entry data, filter programs and message keys: the
// reflected CRC with polynomial 0xEDB88320 (the common zip/PNG CRC).
//
// The update works on the raw register: callers start from 0xFFFFFFFF and
// complement the final value themselves, so that a CRC can be continued over
// pieces (Crc32(0xFFFFFFFF, a+b) == Crc32(Crc32(0xFFFFFFFF, a), b)).
#pragma once

#include "platform/system_types.h"

// Builds the 256-entry table. Called at the start of script reading and of
// extraction; Crc32 also builds it on first use, so calling it is optional.
void InitCrc32Table();

// Continues the register crc over size bytes at data and returns the new register.
uint32 Crc32(uint32 crc, const void *data, size_t size);

// The finished CRC-32 of one buffer: ~Crc32(0xFFFFFFFF, data, size).
uint32 Crc32Of(const void *data, size_t size);
