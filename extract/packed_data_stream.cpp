// PackedDataStream: packed bytes in, unpacked bytes out, with their CRCs.
#include "extract/packed_data_stream.h"

#include "archive/archive.h"
#include "extract/next_volume.h"
#include "platform/crc32.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "run/error_handler.h"
#include "ui/log.h"

void PackedDataStream::Reset() {
  unpackToMemory = false;
  memoryArea = nullptr;
  memoryLeft = 0;
  packedSizeLeft = 0;
  showProgress = true;
  testMode = false;
  skipUnpCrc = false;
  srcArchive = nullptr;
  destFile = nullptr;
  subHeader = nullptr;
  decryptMethod = 0;
  nextVolumeNeeded = false;
  nextVolumeMissing = false;
  arcLength = 0;
  ResetEntry();
}

void PackedDataStream::ResetEntry() {
  packedRead = 0;
  unpackedWritten = 0;
  unpackedCrc = 0xFFFFFFFF;
  packedCrc = 0xFFFFFFFF;
}

void PackedDataStream::SetFiles(Archive *archive, File *dest) {
  if (archive != nullptr) srcArchive = archive;
  if (dest != nullptr) destFile = dest;
}

// Versions below 29 have no key derivation here (skip): their data, when encrypted,
// runs through whatever state there is and fails its CRC check. The key derivation
// and AES-128 decryption plug in here; until then encrypted data reaches the decoder
// as it is stored, and the entry fails its CRC check like one with a wrong password.
void PackedDataStream::SetEncryption(int method, const char *password, const byte *salt,
                                     bool atLeast36) {
  (void)salt;
  (void)atLeast36;
  decryptMethod = password != nullptr && password[0] != 0 ? method : 0;
}

void PackedDataStream::SetUnpackToMemory(byte *area, uint32 size) {
  unpackToMemory = true;
  memoryArea = area;
  memoryLeft = size;
}

// AES-128 in CBC mode over size bytes (a multiple of 16), in place, the chaining value
// carried from call to call. Joins with the decryption code.
void PackedDataStream::Decrypt(byte *buffer, int size) {
  (void)buffer;
  (void)size;
}

int PackedDataStream::ReadPacked(byte *buffer, int count) {
  int total = 0;
  byte *p = buffer;
  bool readFailed = false;
  while (count > 0) {
    int n = count;
    if (static_cast<uint64>(n) > packedSizeLeft) n = static_cast<int>(packedSizeLeft);
    if (srcArchive == nullptr || !srcArchive->IsOpen()) return -1;
    n = n > 0 ? srcArchive->Read(p, n) : 0;
    if (n < 0) {
      // Only a File with reportErrors clear returns this; the archive never is one.
      readFailed = true;
      break;
    }
    const FileHeader &head = subHeader != nullptr ? *subHeader : srcArchive->fileHead;
    if ((head.flags & kFileSplitAfter) != 0) packedCrc = Crc32(packedCrc, p, static_cast<size_t>(n));
    packedRead += n;
    p += n;
    total += n;
    count -= n;
    packedSizeLeft -= static_cast<uint64>(n);
    if (packedSizeLeft == 0 && nextVolumeNeeded) {
      if (!SwitchToNextVolume(srcArchive, this)) {
        nextVolumeMissing = true;
        return -1;
      }
      continue;  // the rest of the request comes from the next volume
    }
    break;  // one read per call unless a volume boundary is crossed
  }
  if (srcArchive != nullptr && showProgress)
    SetProgress(arcLength, srcArchive->curBlockPos + packedRead);
  if (decryptMethod != 0 && !readFailed)
    Decrypt(buffer, (total + kCipherBlockSize - 1) & ~(kCipherBlockSize - 1));
  CheckUserBreak();
  return readFailed ? -1 : total;
}

bool PackedDataStream::WriteUnpacked(const byte *buffer, size_t count) {
  if (unpackToMemory) {
    if (count <= memoryLeft) {
      MemCpy(memoryArea, buffer, count);
      memoryArea += count;
      memoryLeft -= static_cast<uint32>(count);
    }
  } else if (!testMode && destFile != nullptr) {
    destFile->Write(buffer, static_cast<int>(count));
  }
  unpackedWritten += static_cast<uint64>(count);
  if (!skipUnpCrc) unpackedCrc = Crc32(unpackedCrc, buffer, count);
  CheckUserBreak();
  return true;
}

void PackedDataStream::UnstoreData(uint64 size) {
  byte *buffer = static_cast<byte *>(Alloc(kUnstoreBufferSize));
  if (buffer == nullptr) OutOfMemory();
  for (;;) {
    int n = ReadPacked(buffer, kUnstoreBufferSize);
    if (n <= 0) break;
    if (static_cast<uint64>(n) > size) n = static_cast<int>(size);
    WriteUnpacked(buffer, static_cast<size_t>(n));
    size -= static_cast<uint64>(n);
  }
  Free(buffer);
}
