// The in-memory records of the block headers, filled by Archive::ReadHeader.
#pragma once

#include "archive/block_format.h"
#include "platform/array.h"
#include "platform/time_stamp.h"

struct BlockHeader {
  uint16 headCrc = 0;
  uint32 headType = 0;
  uint16 flags = 0;
  uint16 headSize = 0;
};

struct MainHeader : BlockHeader {
  MainHeader() {
    headType = kMainHead;
    headSize = kMainHeaderSize;
  }
  uint16 highPosAv = 0;
  uint32 posAv = 0;
  byte encryptVer = 0;  // 0 unless the flags have kMainEncryptVer
};

struct EndArcHeader : BlockHeader {
  uint32 arcDataCrc = 0;  // read and not used
  uint16 volNumber = 0;   // read and not used
};

// A file header, or a sub-block header (same layout; for a sub-block fileName is
// the sub-block's name, fileAttr its own flags and subData its extra data).
struct FileHeader : BlockHeader {
  FileHeader() = default;
  FileHeader(const FileHeader &) = delete;
  FileHeader &operator=(const FileHeader &) = delete;

  bool IsDirectory() const { return (flags & kFileDirectoryMask) == kFileDirectoryMask; }

  uint32 packSize = 0;
  uint32 unpSize = 0;
  byte hostOs = 0;
  uint32 fileCrc = 0;
  uint32 fileTime = 0;
  byte unpVer = 0;
  byte method = 0;
  uint16 nameSize = 0;
  uint32 fileAttr = 0;
  uint32 highPackSize = 0;
  uint32 highUnpSize = 0;
  char fileName[1024] = {};    // OEM code page
  wchar fileNameW[1024] = {};  // empty when the name is not Unicode
  Array<byte> subData;
  byte salt[kSaltSize] = {};
  TimeStamp mtime;
  TimeStamp ctime;
  TimeStamp atime;
  TimeStamp arcTime;
  uint64 fullPackSize = 0;
  uint64 fullUnpSize = 0;
};
