// A growable array of plain elements (bytes, UTF-16 units, 32-bit integers).
// Growth can fail: Add and Push say so, and the caller decides what an allocation
// that the heap refused means (for the installer, the fatal memory error).
#pragma once

#include "platform/memory.h"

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
  // reallocation. False on failure, and then the array is as it was.
  [[nodiscard]] bool Add(size_t n) {
    if (n > kMaxElements - size) return false;
    size_t wanted = size + n;
    if (allocated < wanted) {
      size_t capacity = allocated + allocated / 4 + 32;
      if (capacity < wanted || capacity > kMaxElements) capacity = wanted;
      T *grown = static_cast<T *>(Realloc(buffer, capacity * sizeof(T)));
      if (grown == nullptr) return false;
      buffer = grown;
      allocated = capacity;
    }
    size = wanted;
    return true;
  }
  // Appends one element; false (nothing appended) when the array cannot grow.
  [[nodiscard]] bool Push(T value) {
    if (!Add(1)) return false;
    buffer[size - 1] = value;
    return true;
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
