// Memory of the process: every heap allocation of the program, including objects
// made with new, goes through Alloc, Realloc and Free; large buffers that must start
// zeroed come as whole pages from the system (AllocPages).
#pragma once

#include "platform/system_types.h"

// Allocates size bytes (not zeroed); null when the heap refuses.
void *Alloc(size_t size);
// Resizes a block made by Alloc (Alloc when p is null); null when the heap refuses,
// and then p stays valid.
void *Realloc(void *p, size_t size);
// Frees a block made by Alloc or Realloc; null is ignored.
void Free(void *p);

// Allocates size bytes of zeroed memory straight from the system (VirtualAlloc on
// Windows, calloc on the host, which maps fresh pages for large blocks): the pages
// are zero when they arrive, so nothing clears them by hand. Null when the system
// refuses. Free the block with FreePages, never with Free.
void *AllocPages(size_t size);
// Frees a block made by AllocPages; null is ignored.
void FreePages(void *p);
