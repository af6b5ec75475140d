// Heap memory of the process: every allocation of the program, including objects
// made with new, goes through these three functions.
#pragma once

#include "platform/system_types.h"

// Allocates size bytes (not zeroed); null when the heap refuses.
void *Alloc(size_t size);
// Resizes a block made by Alloc (Alloc when p is null); null when the heap refuses,
// and then p stays valid.
void *Realloc(void *p, size_t size);
// Frees a block made by Alloc or Realloc; null is ignored.
void Free(void *p);
