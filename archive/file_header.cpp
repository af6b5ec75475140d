// File and sub-block headers: fixed fields, 64-bit sizes, the name in its OEM and
// Unicode forms, sub-block data, salt and extended times.
#include "archive/archive.h"
#include "archive/unicode_name.h"

#include "platform/charset.h"
#include "platform/strings.h"
#include "run/error_handler.h"

void Archive::ParseFileHeader(FileHeader &head, bool isSubBlock) {
  static_cast<BlockHeader &>(head) = baseHead;
  head.packSize = raw.Get4();
  head.unpSize = raw.Get4();
  head.hostOs = raw.Get1();
  head.fileCrc = raw.Get4();
  head.fileTime = raw.Get4();
  head.unpVer = raw.Get1();
  head.method = raw.Get1();
  head.nameSize = raw.Get2();
  head.fileAttr = raw.Get4();
  if ((head.flags & kFileLarge) != 0) {
    head.highPackSize = raw.Get4();
    head.highUnpSize = raw.Get4();
  } else {
    head.highPackSize = 0;
    head.highUnpSize = 0;
    // No size given: larger than any real size, so the decoder runs to the end of
    // the entry's data.
    if (head.unpSize == 0xFFFFFFFF) {
      head.unpSize = 0;
      head.highUnpSize = 0x7FFFFFFF;
    }
  }
  head.fullPackSize = (static_cast<uint64>(head.highPackSize) << 32) | head.packSize;
  head.fullUnpSize = (static_cast<uint64>(head.highUnpSize) << 32) | head.unpSize;

  ReadName(head);
  if (isSubBlock) {
    TakeSubData(head);
  } else {
    if ((head.flags & kFileUnicode) != 0)
      DecodeUnicodeName(head);
    else
      head.fileNameW[0] = 0;
    PrepareFileHeader();
  }
  if ((head.flags & kFileSalt) != 0)
    raw.GetBytes(head.salt, kSaltSize);

  head.mtime.SetDos(head.fileTime);
  head.mtime.remainder = 0;
  head.ctime.Reset();
  head.atime.Reset();
  head.arcTime.Reset();
  if ((head.flags & kFileExtTime) != 0)
    ReadExtendedTime(head);
}

// Takes at most 4095 bytes of the name field into nameWork, NUL-terminated and
// zero-filled behind, and the part before the first NUL (at most 1023 bytes) into
// fileName. The rest of a longer field is not skipped.
void Archive::ReadName(FileHeader &head) {
  size_t fieldSize = head.nameSize < kNameWorkSize - 1 ? head.nameSize : kNameWorkSize - 1;
  raw.GetBytes(nameWork, fieldSize);
  MemSet(nameWork + fieldSize, 0, kNameWorkSize - fieldSize);
  size_t length = 0;
  while (length < sizeof(head.fileName) - 1 && nameWork[length] != 0) {
    head.fileName[length] = static_cast<char>(nameWork[length]);
    length++;
  }
  head.fileName[length] = 0;
}

// A sub-block's own data: what the header holds behind its name and salt. Empty
// when there is none, so that no data of an earlier sub-block is mistaken for it.
void Archive::TakeSubData(FileHeader &head) {
  int size = static_cast<int>(head.headSize) - head.nameSize - static_cast<int>(kFileHeaderFixedSize);
  if ((head.flags & kFileSalt) != 0)
    size -= kSaltSize;
  head.subData.size = 0;
  if (size <= 0)
    return;
  if (!head.subData.Add(static_cast<size_t>(size)))
    OutOfMemory();
  raw.GetBytes(head.subData.buffer, static_cast<size_t>(size));
}

// The Unicode name of a file header. A field without NUL is UTF-8; otherwise the
// bytes after the NUL code the name relative to the OEM name in front of it.
// fileName ends up in the OEM code page in both cases.
void Archive::DecodeUnicodeName(FileHeader &head) {
  size_t fieldSize = head.nameSize < kNameWorkSize - 1 ? head.nameSize : kNameWorkSize - 1;
  size_t oemLength = StrLen(reinterpret_cast<const char *>(nameWork));
  const size_t kNameUnits = sizeof(head.fileNameW) / sizeof(head.fileNameW[0]);
  if (oemLength == head.nameSize) {
    Utf8ToWide(reinterpret_cast<const char *>(nameWork), head.fileNameW, kNameUnits);
    if (!WideToChar(head.fileNameW, head.fileName, sizeof(head.fileName)))
      head.fileName[0] = 0;
    head.fileName[sizeof(head.fileName) - 1] = 0;
    AnsiToOem(head.fileName, head.fileName);
  } else {
    size_t encStart = oemLength + 1;
    size_t encSize = fieldSize > encStart ? fieldSize - encStart : 0;
    DecodeRelativeName(nameWork, fieldSize + 1, nameWork + encStart, encSize, head.fileNameW, kNameUnits);
  }
  if (head.fileNameW[0] == 0)
    head.flags &= static_cast<uint16>(~kFileUnicode);
}

// Extended time: a 16-bit field with one 4-bit group per time (mtime in the top
// bits, then ctime, atime, arcTime). Group bits: 8 present, 4 one second more,
// 3 the number of remainder bytes that follow, which are the high bytes of a 24-bit
// count of 100 ns units, lowest given byte first.
void Archive::ReadExtendedTime(FileHeader &head) {
  TimeStamp *times[4] = {&head.mtime, &head.ctime, &head.atime, &head.arcTime};
  uint32 groups = raw.Get2();
  for (uint32 j = 0; j < 4; j++) {
    uint32 g = (groups >> ((3 - j) * 4)) & 0xF;
    if ((g & 8) == 0)
      continue;
    TimeStamp *time = times[j];
    if (j != 0)
      time->SetDos(raw.Get4());
    // DOS times count seconds in twos, so a valid one ends on 58 at most.
    if ((g & 4) != 0)
      time->second++;
    uint32 count = g & 3;
    time->remainder = 0;
    for (uint32 n = 0; n < count; n++)
      time->remainder += static_cast<uint32>(raw.Get1()) << ((n + 3 - count) * 8);
  }
}
