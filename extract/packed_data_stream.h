// PackedDataStream: the pipe between the archive file and the decoder. Its input side
// hands out the packed bytes of one entry or sub-block, never past its packed size,
// following the data into the next volume and decrypting it when the entry is
// encrypted; its output side takes the unpacked bytes, writes them to the output file
// or a memory area, and keeps their CRC-32 for the caller's check. Stored entries are
// copied by the stream itself (UnstoreData).
//
// The stream owns nothing: the archive, the output file and the memory area belong to
// its caller. The extraction driver sets the per-entry fields directly before each
// entry (ResetEntry, packedSizeLeft, testMode, skipUnpCrc, the volume flags).
#pragma once

#include "platform/system_types.h"
#include "unpack/decoder_io.h"

class Archive;
class File;
struct FileHeader;

// Size of the buffer UnstoreData copies a stored entry through.
constexpr int kUnstoreBufferSize = 0x10000;
// Encrypted data is decrypted in whole blocks of this many bytes.
constexpr int kCipherBlockSize = 16;
static_assert(kPackedReadUnit % kCipherBlockSize == 0, "the decoder asks for whole cipher blocks");

// The decoder's source and sink during extraction.
class PackedDataStream final : public PackedSource, public UnpackedSink {
 public:
  PackedDataStream() { Reset(); }
  PackedDataStream(const PackedDataStream &) = delete;
  PackedDataStream &operator=(const PackedDataStream &) = delete;

  // Every field to its start value; the archive and the output file are forgotten.
  void Reset();
  // The per-entry counters and CRCs: nothing read or written, both CRCs started.
  void ResetEntry();
  // A non-null argument replaces the current source or destination.
  void SetFiles(Archive *archive, File *dest);
  // Decryption for the next entry: method is the entry's unpVer when it is
  // encrypted, 0 when not; password is the 128-byte password buffer (an empty one
  // turns decryption off); salt is null when the entry has none.
  void SetEncryption(int method, const char *password, const byte *salt, bool atLeast36);
  // Unpacked data goes into area instead of the file, at most size bytes.
  void SetUnpackToMemory(byte *area, uint32 size);

  // The decoder's input: up to count packed bytes of the current entry into buffer.
  // Returns the count read, 0 at the end of the entry's data, or -1 when the archive
  // is closed or the next volume was missing. With decryption on, the count read is
  // rounded up to a multiple of 16 and that many bytes are decrypted in place, so
  // callers ask for whole blocks. Read errors end the run (File::Read); a cancelled
  // run ends at the checkpoint at the end.
  int ReadPacked(byte *buffer, int count) override;
  // The decoder's output: writes (or, in test mode, only counts) count bytes and
  // continues the CRC of the unpacked data. A write failure asks Retry or Cancel
  // (Cancel ends the run). Bytes beyond the room of a memory area are dropped.
  // Always true: the stream never asks the decoder to stop.
  bool WriteUnpacked(const byte *buffer, size_t count) override;
  // Copies a stored entry of size bytes: reads the whole packed data (bytes beyond
  // size are read and dropped) and writes at most size bytes.
  void UnstoreData(uint64 size);

  // The finished CRC-32 of the unpacked bytes written for the current entry.
  uint32 UnpackedCrc() const { return ~unpackedCrc; }

  bool unpackToMemory;
  byte *memoryArea;
  uint32 memoryLeft;
  uint64 packedSizeLeft;
  bool showProgress;
  bool testMode;
  bool skipUnpCrc;
  Archive *srcArchive;
  File *destFile;
  // The header whose flags decide whether the packed CRC is kept; null: the
  // archive's fileHead.
  FileHeader *subHeader;
  // 0: no decryption; else the entry's unpVer. The key state joins here with the
  // AES decryption.
  int decryptMethod;
  bool nextVolumeNeeded;
  bool nextVolumeMissing;
  int64 arcLength;
  int64 packedRead;
  uint64 unpackedWritten;
  uint32 unpackedCrc;
  uint32 packedCrc;

 private:
  void Decrypt(byte *buffer, int size);
};
