// The portable path names tables of tests/host/path_names_test.cpp, run in the Windows test
// program: the same cases over the Win32 backend (the system's upper-casing and
// locale comparison under Wine).
#include "host/path_names_test.cpp"
