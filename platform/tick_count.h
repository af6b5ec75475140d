// A millisecond clock for the periodic checkpoints of long work: GetTickCount on
// Windows, a monotonic clock on the host. It wraps around after about 49.7 days, so
// callers compare differences of two readings (unsigned), never the readings.
#pragma once

#include "platform/system_types.h"

uint32 TickCount();
