// Host backend of WinNtVersion. The host counts as an NT-family system (version 10):
// its file names take every Unicode character, so a wide name, when there is one, is
// the name used for the file (converted to UTF-8, platform/posix/charset.cpp), as on
// Windows NT.
#include "platform/system_version.h"

int WinNtVersion() { return 10; }
