// Encoders of the single blocks of an archive, field for field as written. These
// derive nothing: optional fields are written exactly when the flags say so, the
// name field is taken as given. ArchiveWriter builds sound archives from them;
// tests use them directly for odd ones.
#pragma once

#include <array>

#include "pack/header_builder.h"

Bytes MarkerBlock();

struct MainHeaderFields {
  uint16 flags = 0;
  uint16 highPosAv = 0;
  uint32 posAv = 0;
  uint8_t encryptVer = 0;  // written when flags has kMainEncryptVer
  Bytes extra;           // bytes after the fields, inside the header
};
Bytes EncodeMainHeader(const MainHeaderFields &fields, const HeaderOverrides &overrides = {});

// A file header (type kFileHead) or a sub-block header (kSubHead).
struct FileHeaderFields {
  uint32 type = kFileHead;
  uint16 flags = 0;
  uint64 packSize = 0;  // the high halves are written when flags has kFileLarge
  uint64 unpSize = 0;
  uint8_t hostOs = kHostWin32;
  uint32 fileCrc = 0;
  uint32 fileTime = 0;
  uint8_t unpVer = 29;
  uint8_t method = kMethodStored;
  uint32 fileAttr = 0;
  Bytes nameField;
  std::optional<uint16> nameSize;  // written instead of nameField's size
  Bytes subData;                   // after the name; sub-blocks only
  std::array<uint8_t, kSaltSize> salt{};  // written when flags has kFileSalt
  Bytes extTime;                   // written when flags has kFileExtTime (EncodeExtendedTime)
  Bytes uncovered;                 // after all fields; outside the CRC with kFileCrcParsedOnly
};
Bytes EncodeFileHeader(const FileHeaderFields &fields, const HeaderOverrides &overrides = {});

struct EndArcFields {
  uint16 flags = 0;
  uint32 arcDataCrc = 0;  // written when flags has kEndDataCrc
  uint16 volNumber = 0;   // written when flags has kEndVolNumber
};
Bytes EncodeEndArcHeader(const EndArcFields &fields, const HeaderOverrides &overrides = {});

// Any other block type. With kLongBlock in flags the data size is written after
// the base header and data follows the header; headerExtra goes inside the header.
Bytes EncodeGenericBlock(uint32 type, uint16 flags, const Bytes &data, const Bytes &headerExtra = {},
                         const HeaderOverrides &overrides = {});

// One time of the extended-time field. dosTime is the time in two-second steps
// (for mtime it is the header's fileTime and is not written again); extraSecond
// adds the odd second; remainder counts 100 ns units below the second (< 10^7).
// remainderBytes: how many of the three remainder bytes are written (high bytes
// first in importance, lowest given byte first); -1 picks the fewest exact ones.
struct ExactTime {
  bool present = false;
  uint32 dosTime = 0;
  bool extraSecond = false;
  uint32 remainder = 0;
  int remainderBytes = -1;
};
struct ExtendedTimes {
  ExactTime mtime, ctime, atime, arcTime;
  bool Any() const { return mtime.present || ctime.present || atime.present || arcTime.present; }
};
Bytes EncodeExtendedTime(const ExtendedTimes &times);

// A local calendar time to the packed DOS form with the exact parts beside it.
// Years outside 1980..2107 are clamped to the nearest DOS time.
struct LocalTime {
  uint32 year, month, day, hour, minute, second;
  uint32 remainder;  // 100 ns units
};
ExactTime ToExactTime(const LocalTime &time);
