// The file-system cases of tests/host/file_system_test.cpp over the Win32 backend:
// CreateDirectoryW, GetFileAttributesW, FindFirstFileW and the rest under Wine, with
// the same names in the program's form.
#include "host/file_system_test.cpp"
