// Host backend of TickCount: CLOCK_MONOTONIC in milliseconds, cut to 32 bits like
// GetTickCount.
#include "platform/tick_count.h"

#include <time.h>

uint32 TickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32>(static_cast<uint64>(now.tv_sec) * 1000u +
                             static_cast<uint64>(now.tv_nsec) / 1000000u);
}
