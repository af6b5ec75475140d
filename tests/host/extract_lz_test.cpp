// The extraction driver on compressed entries on the host backend; the cases are
// shared with the Win32 tests (tests/extract_lz_cases.h).
#include "extract_lz_cases.h"
