// Archive::ReadHeader: one block header from the current position into the records.
//
// Every field is taken through RawHeaderReader, which never reads outside the bytes
// that came from the file. A plain header that is cut short (by the end of the file
// or by a headSize too small for its fixed fields) is damage: message 104 with
// "???", exit code 3, and ReadHeader returns 0.
#include "archive/archive.h"

#include "platform/charset.h"
#include "platform/strings.h"
#include "run/error_handler.h"
#include "ui/text.h"

// Headers are encrypted from the first block after the main header when the main
// header says so. Their decryption (salt, password, AES-128 in CBC mode over whole
// 16-byte blocks, missing bytes parsed as zeros so that the CRC check decides) is
// not part of this reader yet: IsArchive refuses such archives as needing a newer
// reader, and BeginEncryptedHeader keeps ReadHeader from parsing ciphertext.
bool Archive::CanDecryptHeaders() const { return false; }

bool Archive::BeginEncryptedHeader() { return false; }

size_t Archive::ReportBrokenHeader() {
  ReportError(LoadText(IDS_HEADER_CORRUPT), "???");
  brokenHeader = true;
  SetErrorCode(kExitCrc);
  return 0;
}

// No header byte at the current position. That is the normal end of an archive
// that has no end-of-archive block, unless the walk was sent past the end of the
// file by a size in the headers.
size_t Archive::ReportEndOfArchive() {
  int64 length = FileLength();
  if (curBlockPos > length || nextBlockPos > length) {
    ReportError(LoadText(IDS_UNEXPECTED_END));
    SetErrorCode(kExitWarning);
  }
  return 0;
}

// Adds a data size to nextBlockPos; false when the result would leave the range of
// file positions (a header with such a size is damaged).
bool Archive::AddToNextBlockPos(uint64 size) {
  const uint64 kMaxPosition = 0x7FFFFFFFFFFFFFFFull;
  uint64 next = static_cast<uint64>(nextBlockPos);
  if (size > kMaxPosition - next)
    return false;
  nextBlockPos = static_cast<int64>(next + size);
  return true;
}

// Bytes that follow the base header: the old-style comment forms read a fixed 13
// bytes whatever headSize says.
static size_t RestOfHeader(const BlockHeader &base) {
  if (base.headType == kOldCommentHead ||
      (base.headType == kMainHead && (base.flags & kMainOldComment) != 0))
    return kShortHeaderSize - kBaseHeaderSize;
  return base.headSize - kBaseHeaderSize;
}

size_t Archive::ReadHeader() {
  curBlockPos = Tell();
  bool encrypted = encryptedHeaders && curBlockPos >= static_cast<int64>(sfxSize) + kFirstEncryptedHeader;
  if (encrypted && !BeginEncryptedHeader())
    return 0;

  raw.Reset(this);
  size_t got = raw.Fill(kBaseHeaderSize);
  if (got == 0)
    return ReportEndOfArchive();
  if (got < kBaseHeaderSize)
    return ReportBrokenHeader();

  baseHead.headCrc = raw.Get2();
  baseHead.headType = raw.Get1();
  baseHead.flags = raw.Get2();
  baseHead.headSize = raw.Get2();
  if (baseHead.headSize < kBaseHeaderSize)
    return ReportBrokenHeader();

  size_t rest = RestOfHeader(baseHead);
  if (raw.Fill(rest) < rest)
    return ReportBrokenHeader();
  nextBlockPos = curBlockPos + baseHead.headSize;

  bool sizeInRange = true;
  bool fileHeader = false;
  switch (baseHead.headType) {
    case kMainHead:
      ParseMainHeader();
      break;
    case kEndArcHead:
      ParseEndArcHeader();
      break;
    case kFileHead:
    case kSubHead: {
      FileHeader &head = baseHead.headType == kFileHead ? fileHead : subHead;
      ParseFileHeader(head, baseHead.headType == kSubHead);
      sizeInRange = AddToNextBlockPos(head.fullPackSize);
      fileHeader = true;
      break;
    }
    default:
      if ((baseHead.flags & kLongBlock) != 0)
        sizeInRange = AddToNextBlockPos(raw.Get4());
      break;
  }
  if (raw.overrun || !sizeInRange)
    return ReportBrokenHeader();

  bool parsedOnly = fileHeader && (baseHead.flags & kFileCrcParsedOnly) != 0;
  headerCrc = raw.HeaderCrc(parsedOnly ? raw.readPos : raw.dataSize);
  if (fileHeader)
    CheckFileHeaderCrc(baseHead.headType == kFileHead ? fileHead : subHead);
  curHeaderType = baseHead.headType;

  if (nextBlockPos <= curBlockPos)
    return ReportBrokenHeader();
  return raw.dataSize;
}

void Archive::ParseMainHeader() {
  static_cast<BlockHeader &>(mainHead) = baseHead;
  mainHead.highPosAv = raw.Get2();
  mainHead.posAv = raw.Get4();
  // With the old comment only 13 bytes are read, so encryptVer cannot be there.
  bool hasEncryptVer = (mainHead.flags & kMainEncryptVer) != 0 && (mainHead.flags & kMainOldComment) == 0;
  mainHead.encryptVer = hasEncryptVer ? raw.Get1() : 0;
}

void Archive::ParseEndArcHeader() {
  static_cast<BlockHeader &>(endArcHead) = baseHead;
  endArcHead.arcDataCrc = (endArcHead.flags & kEndDataCrc) != 0 ? raw.Get4() : 0;
  endArcHead.volNumber = (endArcHead.flags & kEndVolNumber) != 0 ? raw.Get2() : 0;
}

// Step 10 of a file or sub-block header: a CRC mismatch is reported and the header
// accepted all the same. A sub-block also loses its name, so that nobody acts on
// it ("CMT" becomes "CMT- ???").
void Archive::CheckFileHeaderCrc(FileHeader &head) {
  if (headerCrc == head.headCrc)
    return;
  if (&head == &subHead) {
    size_t length = StrLen(head.fileName);
    const char *suffix = "- ???";
    for (size_t i = 0; suffix[i] != 0 && length < sizeof(head.fileName) - 1; i++)
      head.fileName[length++] = suffix[i];
    head.fileName[length] = 0;
  }
  brokenHeader = true;
  SetErrorCode(kExitWarning);
  ReportError(LoadText(IDS_HEADER_CORRUPT), OemToAnsiStatic(head.fileName));
}
