// Header bytes come from the file in one read per Fill; every field is taken from
// the buffer through the bounds-checked Get functions.
#include "archive/raw_header_reader.h"

#include "platform/crc32.h"
#include "platform/strings.h"
#include "run/error_handler.h"

void RawHeaderReader::Reset(File *file) {
  source = file;
  buffer.size = 0;
  dataSize = 0;
  readPos = 0;
  overrun = false;
}

size_t RawHeaderReader::Fill(size_t n) {
  // A header is at most 65,535 bytes, so one Fill never needs more than an int.
  if (!buffer.Add(n))
    OutOfMemory();
  byte *dest = buffer.buffer + dataSize;
  size_t got = 0;
  while (got < n) {
    int count = source->Read(dest + got, static_cast<int>(n - got));
    if (count <= 0)
      break;
    got += static_cast<size_t>(count);
  }
  dataSize += got;
  buffer.size = dataSize;
  return got;
}

byte RawHeaderReader::Get1() {
  if (readPos >= dataSize) {
    overrun = true;
    readPos++;
    return 0;
  }
  return buffer.buffer[readPos++];
}

uint16 RawHeaderReader::Get2() {
  uint16 low = Get1();
  return static_cast<uint16>(low | (Get1() << 8));
}

uint32 RawHeaderReader::Get4() {
  uint32 low = Get2();
  return low | (static_cast<uint32>(Get2()) << 16);
}

void RawHeaderReader::GetBytes(void *dest, size_t n) {
  byte *out = static_cast<byte *>(dest);
  size_t available = Left();
  size_t copied = n < available ? n : available;
  if (copied > 0)
    MemCpy(out, buffer.buffer + readPos, copied);
  if (copied < n) {
    MemSet(out + copied, 0, n - copied);
    overrun = true;
  }
  readPos += n;
}

uint16 RawHeaderReader::HeaderCrc(size_t end) const {
  if (end > dataSize)
    end = dataSize;
  if (end <= 2)
    return 0;
  return static_cast<uint16>(~Crc32(0xFFFFFFFFu, buffer.buffer + 2, end - 2));
}
