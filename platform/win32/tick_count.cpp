// Win32 backend of TickCount.
#include "platform/tick_count.h"

uint32 TickCount() { return GetTickCount(); }
