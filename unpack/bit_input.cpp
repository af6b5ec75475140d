// BitInput: the buffer's life. The bit reading itself is inline in the header.
#include "unpack/bit_input.h"

#include "platform/memory.h"
#include "platform/strings.h"
#include "run/error_handler.h"

BitInput::BitInput() {
  inBuf = static_cast<byte *>(Alloc(kBufferSize + kPadding));
  if (inBuf == nullptr) OutOfMemory();
  // Zeroed once, so that no reader ever sees bytes that were never written.
  MemSet(inBuf, 0, kBufferSize + kPadding);
}

BitInput::~BitInput() { Free(inBuf); }
