// Where the packer writes an archive, and where it reads entry data from. An
// archive goes to memory (tests, fixtures) or to a file; headers are written
// first with placeholder sizes and CRCs and patched once the data is packed.
#pragma once

#include <cstdio>
#include <string>

#include "pack/header_builder.h"

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Write(const void *data, size_t size) = 0;
  // Overwrites bytes already written; the position stays at the end.
  virtual bool WriteAt(uint64 position, const void *data, size_t size) = 0;
  virtual uint64 Position() const = 0;
  // Drops everything from position on; the next write goes there. False where the
  // sink cannot take back what it wrote.
  virtual bool Truncate(uint64 position) = 0;
  bool Write(const Bytes &data) { return Write(data.data(), data.size()); }
};

class MemorySink : public ByteSink {
 public:
  bool Write(const void *data, size_t size) override;
  bool WriteAt(uint64 position, const void *data, size_t size) override;
  uint64 Position() const override { return bytes.size(); }
  bool Truncate(uint64 position) override;
  Bytes bytes;
};

// Writes to a file opened by the caller; the caller closes it.
class FileSink : public ByteSink {
 public:
  explicit FileSink(std::FILE *file) : file(file) {}
  bool Write(const void *data, size_t size) override;
  bool WriteAt(uint64 position, const void *data, size_t size) override;
  uint64 Position() const override { return position; }
  bool Truncate(uint64 position) override;

 private:
  std::FILE *file;
  uint64 position = 0;
};

class DataSource {
 public:
  virtual ~DataSource() = default;
  // Up to size bytes; 0 at the end; -1 on a read error.
  virtual long Read(void *data, size_t size) = 0;
  // Starts again from the first byte; false where the source cannot.
  virtual bool Rewind() { return false; }
};

class MemorySource : public DataSource {
 public:
  explicit MemorySource(const Bytes &data) : data(data) {}
  long Read(void *dest, size_t size) override;
  bool Rewind() override {
    position = 0;
    return true;
  }

 private:
  const Bytes &data;
  size_t position = 0;
};

// Reads a file from where it stands when the source is made.
class FileSource : public DataSource {
 public:
  explicit FileSource(std::FILE *file);
  long Read(void *dest, size_t size) override;
  bool Rewind() override;

 private:
  std::FILE *file;
  long long start;  // -1: not seekable (a pipe)
};
