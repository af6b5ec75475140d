// PackedMemorySource and UnpackedMemorySink.
#include "unpack/memory_io.h"

#include "platform/strings.h"

int PackedMemorySource::ReadPacked(byte *buffer, int count) {
  if (count <= 0) return 0;
  // Bytes left in the area; position never passes size, so once the area is used up this is 0 and
  // the read returns 0.
  size_t n = size - position;
  if (n > static_cast<size_t>(count)) n = static_cast<size_t>(count);
  if (maxChunk != 0 && n > maxChunk) n = maxChunk;
  MemCpy(buffer, data + position, n);
  position += n;
  return static_cast<int>(n);
}

bool UnpackedMemorySink::WriteUnpacked(const byte *data, size_t count) {
  size_t room = limit == 0 ? count : limit - bytes.size;
  size_t n = count < room ? count : room;
  size_t at = bytes.size;
  if (!bytes.Add(n)) {
    outOfMemory = true;
    return false;
  }
  MemCpy(bytes.buffer + at, data, n);
  // False when the limit cut the write short: with limit 10, size 8 and count 5, it keeps 2 bytes
  // and stops the decoder.
  return n == count;
}
