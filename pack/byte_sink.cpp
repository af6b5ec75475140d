#include "pack/byte_sink.h"

#include <algorithm>
#include <cstring>

bool MemorySink::Write(const void *data, size_t size) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  bytes.insert(bytes.end(), p, p + size);
  return true;
}

bool MemorySink::WriteAt(uint64 position, const void *data, size_t size) {
  if (position + size > bytes.size())
    return false;
  if (size > 0)
    std::memcpy(bytes.data() + position, data, size);
  return true;
}

bool FileSink::Write(const void *data, size_t size) {
  if (size > 0 && std::fwrite(data, 1, size, file) != size)
    return false;
  position += size;
  return true;
}

bool FileSink::WriteAt(uint64 at, const void *data, size_t size) {
  if (at + size > position)
    return false;
  if (fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0)
    return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0 && ok;
}

long MemorySource::Read(void *dest, size_t size) {
  size_t n = std::min(size, data.size() - position);
  if (n > 0)
    std::memcpy(dest, data.data() + position, n);
  position += n;
  return static_cast<long>(n);
}

long FileSource::Read(void *dest, size_t size) {
  size_t n = std::fread(dest, 1, size, file);
  if (n == 0 && std::ferror(file))
    return -1;
  return static_cast<long>(n);
}
