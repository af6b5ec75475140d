// The archive comment and sub-block data on the Win32 backend under Wine, where UTF-16
// comments go through the system's conversion; the cases are shared with the host
// tests (tests/archive_comment_cases.h).
#include "archive_comment_cases.h"
