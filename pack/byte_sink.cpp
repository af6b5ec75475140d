/*
 * Implements the sinks and sources: MemorySink grows a byte vector, FileSink writes through stdio
 * and counts its own end position, and in both WriteAt may only overwrite bytes already written.
 * MemorySource reads from a referenced vector that must outlive it; FileSource reads on from the
 * stream position it had when it was made.
 */
#include "pack/byte_sink.h"

#include <unistd.h>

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

bool MemorySink::Truncate(uint64 position) {
  if (position > bytes.size())
    return false;
  bytes.resize(position);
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
  // The stream returns to the end even after a failed write, so the next Write still appends.
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0 && ok;
}

bool FileSink::Truncate(uint64 at) {
  // Buffered bytes are flushed first, so that they cannot reach the file after the truncation.
  if (at > position || std::fflush(file) != 0 || ftruncate(fileno(file), static_cast<off_t>(at)) != 0 ||
      fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0)
    return false;
  position = at;
  return true;
}

long MemorySource::Read(void *dest, size_t size) {
  size_t n = std::min(size, data.size() - position);
  if (n > 0)
    std::memcpy(dest, data.data() + position, n);
  position += n;
  return static_cast<long>(n);
}

FileSource::FileSource(std::FILE *file) : file(file), start(ftello(file)) {}

bool FileSource::Rewind() {
  if (start < 0 || fseeko(file, static_cast<off_t>(start), SEEK_SET) != 0)
    return false;
  // Clearing the end-of-file flag lets reads go on after the source has run to its end.
  std::clearerr(file);
  return true;
}

long FileSource::Read(void *dest, size_t size) {
  size_t n = std::fread(dest, 1, size, file);
  if (n == 0 && std::ferror(file))
    return -1;
  return static_cast<long>(n);
}
