// A growable array of plain elements (bytes, UTF-16 units, 32-bit integers).
// Growth failure is the fatal memory error: the program ends with exit code 8.
#pragma once

#include "platform/memory.h"

// OutOfMemory of the error handler: "Not enough memory", exit code 8.
[[noreturn]] void ArrayGrowFailed();

template <class T>
class Array {
 public:
  Array() = default;
  Array(const Array &) = delete;
  Array &operator=(const Array &) = delete;
  ~Array() { Free(buffer); }

  // Appends n uninitialised elements. The capacity grows to allocated + allocated/4 + 32
  // elements, or to the new size when that is larger: a byte array grows 0, 32, 72, 122
  // as single bytes are pushed, so n single appends cost O(log n) reallocations.
  // A size or byte count that does not fit in size_t is a growth failure like a refused
  // reallocation.
  void Add(size_t n) {
    if (n > kMaxElements - size) ArrayGrowFailed();
    size += n;
    if (allocated >= size) return;
    size_t capacity = allocated + allocated / 4 + 32;
    if (capacity < size || capacity > kMaxElements) capacity = size;
    T *grown = static_cast<T *>(Realloc(buffer, capacity * sizeof(T)));
    if (grown == nullptr) ArrayGrowFailed();
    buffer = grown;
    allocated = capacity;
  }
  void Push(T value) {
    Add(1);
    buffer[size - 1] = value;
  }
  // Frees the buffer; all three fields become 0.
  void Reset() {
    Free(buffer);
    buffer = nullptr;
    size = 0;
    allocated = 0;
  }
  T &operator[](size_t i) { return buffer[i]; }
  const T &operator[](size_t i) const { return buffer[i]; }

  T *buffer = nullptr;
  size_t size = 0;
  size_t allocated = 0;

 private:
  static constexpr size_t kMaxElements = static_cast<size_t>(-1) / sizeof(T);
};
