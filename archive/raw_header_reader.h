// RawHeaderReader: one block header read into a growable buffer, then taken apart
// field by field. Every Get stays inside the bytes actually read: a field that
// reaches past them reads as zeros and sets `overrun`, which the caller treats as
// a damaged header (plain headers) or leaves to the CRC check (encrypted ones).
#pragma once

#include "platform/array.h"
#include "platform/file.h"

class RawHeaderReader {
 public:
  RawHeaderReader() = default;
  RawHeaderReader(const RawHeaderReader &) = delete;
  RawHeaderReader &operator=(const RawHeaderReader &) = delete;

  // Starts a new header read from source at its current position. The buffer's
  // memory is kept for the next header.
  void Reset(File *source);
  // Reads n more header bytes behind those already there; returns how many came.
  size_t Fill(size_t n);

  byte Get1();
  uint16 Get2();
  uint32 Get4();
  // Copies n bytes; bytes past the data read are zeros (and set overrun).
  void GetBytes(void *dest, size_t n);
  // Number of bytes from readPos to the end of the data read.
  size_t Left() const { return readPos < dataSize ? dataSize - readPos : 0; }

  // The low 16 bits of the CRC-32 of the header bytes from offset 2 up to end.
  uint16 HeaderCrc(size_t end) const;

  const byte *Data() const { return buffer.buffer; }

  size_t dataSize = 0;
  size_t readPos = 0;
  // A Get asked for bytes beyond dataSize.
  bool overrun = false;

 private:
  Array<byte> buffer;
  File *source = nullptr;
};
