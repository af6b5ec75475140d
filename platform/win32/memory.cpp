// Win32 backend of Alloc, Realloc and Free: the process heap, flags 0 (not zeroed).
#include "platform/memory.h"

void *Alloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void *Realloc(void *p, size_t size) {
  if (p == nullptr) return Alloc(size);
  return HeapReAlloc(GetProcessHeap(), 0, p, size);
}

void Free(void *p) {
  if (p != nullptr) HeapFree(GetProcessHeap(), 0, p);
}
