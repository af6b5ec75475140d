// What a C++ compiler may call on its own in a program built without any run-time
// library: the block copy, fill and compare functions it emits for structure
// assignments, large initialisers and comparisons, the allocation operators behind
// new and delete, and the handler of a pure virtual call. Product code never calls
// these by name: it uses MemCpy, Alloc and the rest of platform/.
//
// The module is linked with -nostdlib, so a call the compiler emits to anything not
// defined here (or in libgcc's arithmetic helpers) fails the link.
#include "platform/system_types.h"

#include "platform/memory.h"
#include "run/error_handler.h"

extern "C" {

// "rep movsb" and "rep stosb" are short and, on every processor of the last decade,
// as fast as an unrolled loop for the sizes the compiler hands to these functions.
void *memcpy(void *dest, const void *src, size_t n) {
  void *d = dest;
  asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
  return dest;
}

void *memset(void *dest, int value, size_t n) {
  void *d = dest;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
  return dest;
}

// Copies forward unless the destination starts inside the source, where a forward
// copy would overwrite bytes before they are read.
void *memmove(void *dest, const void *src, size_t n) {
  byte *d = static_cast<byte *>(dest);
  const byte *s = static_cast<const byte *>(src);
  if (d <= s || d >= s + n) return memcpy(dest, src, n);
  while (n != 0) {
    n--;
    d[n] = s[n];
  }
  return dest;
}

int memcmp(const void *a, const void *b, size_t n) {
  const byte *x = static_cast<const byte *>(a);
  const byte *y = static_cast<const byte *>(b);
  for (size_t i = 0; i < n; i++) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

// A pure virtual function called through a half-built or destroyed object: a program
// fault that has no sensible way on.
void __cxa_pure_virtual() { ExitProcess(kExitFatal); }

}  // extern "C"

// new returns null when the heap refuses (the code is built with -fcheck-new, so the
// compiler neither assumes success nor constructs into a null block); callers check.
void *operator new(size_t size) { return Alloc(size); }
void *operator new[](size_t size) { return Alloc(size); }
void operator delete(void *p) noexcept { Free(p); }
void operator delete[](void *p) noexcept { Free(p); }
void operator delete(void *p, size_t) noexcept { Free(p); }
void operator delete[](void *p, size_t) noexcept { Free(p); }
