// The extraction driver, its output files and its packed-data stream on the Win32
// backend under Wine, with the headless prompts; the cases are shared with the host
// tests (tests/extract_driver_cases.h). Fatal paths run in a child process of their
// own (death tests).
#include "extract_driver_cases.h"
