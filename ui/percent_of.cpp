// PercentOf, shared by the progress bar of every user interface.
#include "ui/log.h"

// Large counts are scaled down by 256 first so that done * 100 stays within 32 bits.
int PercentOf(uint32 done, uint32 total) {
  if (done > 1000000) {
    done >>= 8;
    total >>= 8;
  }
  if (total == 0)
    return 0;
  if (done > total)
    return 100;
  return static_cast<int>(done * 100 / total);
}
