// Host backend of the memory functions over malloc and calloc. Two differences of the
// C heap are smoothed over so that callers see the process heap's behaviour:
//   - a request of 0 bytes gives a valid block (realloc(p, 0) would free p and return
//     null, which a caller would take for a failure with p still valid);
//   - a request above PTRDIFF_MAX is refused with null here, as the system heap does,
//     instead of reaching the allocator (which under AddressSanitizer ends the process).
#include "platform/memory.h"

#include <stdint.h>
#include <stdlib.h>

namespace {

bool IsRefused(size_t size) { return size > static_cast<size_t>(PTRDIFF_MAX); }

}  // namespace

void *Alloc(size_t size) {
  if (IsRefused(size)) return nullptr;
  return malloc(size == 0 ? 1 : size);
}

void *Realloc(void *p, size_t size) {
  if (p == nullptr) return Alloc(size);
  if (IsRefused(size)) return nullptr;
  return realloc(p, size == 0 ? 1 : size);
}

void Free(void *p) { free(p); }

void *AllocPages(size_t size) {
  if (IsRefused(size)) return nullptr;
  return calloc(size == 0 ? 1 : size, 1);
}

void FreePages(void *p) { free(p); }
