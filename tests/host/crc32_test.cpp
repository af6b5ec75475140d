// CRC-32 on the host: the shared cases of tests/crc32_cases.h.
#include "crc32_cases.h"
