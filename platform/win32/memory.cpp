// Win32 backend of the memory functions: the process heap, flags 0 (not zeroed), and
// committed pages of VirtualAlloc, which the system gives zeroed.
#include "platform/memory.h"

void *Alloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void *Realloc(void *p, size_t size) {
  if (p == nullptr) return Alloc(size);
  return HeapReAlloc(GetProcessHeap(), 0, p, size);
}

void Free(void *p) {
  if (p != nullptr) HeapFree(GetProcessHeap(), 0, p);
}

void *AllocPages(size_t size) {
  return VirtualAlloc(nullptr, size == 0 ? 1 : size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void FreePages(void *p) {
  if (p != nullptr) VirtualFree(p, 0, MEM_RELEASE);
}
