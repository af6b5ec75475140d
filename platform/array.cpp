// The growth failure of Array: the fatal memory error of the error handler.
#include "platform/array.h"

#include "run/error_handler.h"

void ArrayGrowFailed() { OutOfMemory(); }
