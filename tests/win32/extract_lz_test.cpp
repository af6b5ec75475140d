// The extraction driver on compressed entries on the Win32 backend under Wine; the
// cases are shared with the host tests (tests/extract_lz_cases.h).
#include "extract_lz_cases.h"
