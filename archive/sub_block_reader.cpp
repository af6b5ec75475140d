// Archive: finding a named sub-block and unpacking its data into memory or a file.
#include "archive/archive.h"

#include "platform/strings.h"
#include "run/error_handler.h"
#include "unpack/lz_decoder.h"

size_t Archive::SearchSubBlock(const char *name) {
  uint32 count = 0;
  for (;;) {
    size_t size = ReadHeader();
    if (size == 0 || curHeaderType == kEndArcHead)
      return 0;
    if (++count % 128 == 0)
      CheckUserBreak();
    if (curHeaderType == kSubHead && StrCmp(subHead.fileName, name) == 0)
      return size;
    SeekToNext();
  }
}

// Sub-block data uses the low 32 bits of its sizes only. In memory, data takes
// exactly the bytes unpacked: a header that claims more than the data gives cannot
// leave uninitialised bytes at the end of the array.
bool Archive::ReadSubData(Array<byte> *data, File *outFile) {
  FileHeader &head = subHead;
  if (headerCrc != head.headCrc) {
    SetErrorCode(kExitCrc);
    return false;
  }
  if (head.method < kMethodStored || head.method > kMethodBest || head.unpVer > kMaxUnpackVersion)
    return false;
  if (head.packSize == 0 && (head.flags & kFileSplitAfter) == 0)
    return true;
  bool toMemory = outFile == nullptr;
  if (toMemory && data == nullptr)
    return false;
  if (toMemory && head.unpSize > kMaxSubDataInMemory) {
    SetErrorCode(kExitWarning);
    return false;
  }
  bool encrypted = (head.flags & kFileEncrypted) != 0;
  if (encrypted && options->password[0] == 0)
    return false;

  PackedDataStream &stream = subDataStream;
  stream.Reset();
  if (toMemory) {
    data->size = 0;
    if (!data->Add(head.unpSize))
      OutOfMemory();
    stream.SetUnpackToMemory(data->buffer, head.unpSize);
  }
  stream.SetEncryption(encrypted ? head.unpVer : 0, options->password,
                       (head.flags & kFileSalt) != 0 ? head.salt : nullptr, head.unpVer >= 36);
  stream.packedSizeLeft = head.packSize;
  stream.showProgress = false;
  stream.SetFiles(this, outFile);
  stream.nextVolumeNeeded = (head.flags & kFileSplitAfter) != 0;
  stream.subHeader = &head;

  if (head.method == kMethodStored) {
    stream.UnstoreData(head.unpSize);
  } else {
    // A decoder of its own, window included, so that the extraction's decoder state
    // (a solid archive's history) is not touched.
    Decompressor *decoder = new Decompressor(&stream, &stream);
    if (decoder == nullptr || decoder->Init() != DecodeResult::kOk)
      OutOfMemory();
    decoder->destUnpSize = head.unpSize;
    DecodeResult result = decoder->Decompress(head.unpVer, false);
    delete decoder;
    if (result == DecodeResult::kOutOfMemory)
      OutOfMemory();
  }

  if (toMemory)
    data->size = head.unpSize - stream.memoryLeft;
  if (stream.UnpackedCrc() != head.fileCrc) {
    SetErrorCode(kExitCrc);
    if (toMemory)
      data->Reset();
    return false;
  }
  return true;
}
