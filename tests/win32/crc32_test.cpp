// CRC-32 under Wine, compiled by the Windows compiler with the module's flags: the
// shared cases of tests/crc32_cases.h.
#include "crc32_cases.h"
