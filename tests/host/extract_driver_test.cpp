// The extraction driver, its output files and its packed-data stream on the host
// backend; the cases are shared with the Win32 tests (tests/extract_driver_cases.h).
#include "extract_driver_cases.h"
