// The archive comment and sub-block data on the host backend; the cases are shared
// with the Win32 tests (tests/archive_comment_cases.h).
#include "archive_comment_cases.h"
