// The block format of an archive: block types, flag bits and the fixed sizes of
// the headers, as the reader parses them and the packer writes them.
#pragma once

#include "platform/system_types.h"

// Every block starts with headCrc (2), headType (1), flags (2), headSize (2).
const uint32 kBaseHeaderSize = 7;
const uint32 kMarkerSize = 7;
// Bytes read for a main header with the old-comment flag, and for an old comment block.
const uint32 kShortHeaderSize = 13;
// Main header with all its fields: base header, highPosAv, posAv.
const uint32 kMainHeaderSize = 13;
// Fixed part of a file or sub-block header, before the optional 64-bit sizes.
const uint32 kFileHeaderFixedSize = 32;
const uint32 kSaltSize = 8;
// The signature is searched for in this many bytes after the first seven.
const uint32 kSfxSearchBuffer = 0x80000;
const uint32 kSfxSearchSize = kSfxSearchBuffer - 16;
// Encrypted headers start behind the marker and a 13-byte main header.
const uint32 kFirstEncryptedHeader = kMarkerSize + kMainHeaderSize;
// The highest header encryption version this program reads.
const uint32 kMaxEncryptVersion = 36;
// Bytes of a name field that are looked at; the rest of a longer field is skipped.
const uint32 kNameWorkSize = 4096;
// The most sub-block data unpacked into memory (a comment, a security descriptor):
// the size comes from the header, and a damaged one must not make the reader ask
// for gigabytes. Scripts and descriptors are far smaller; the packer refuses larger
// comments.
const uint32 kMaxSubDataInMemory = 0x100000;

enum HeaderType : uint32 {
  kMarkBlock = 0x72,
  kMainHead = 0x73,
  kFileHead = 0x74,
  kOldCommentHead = 0x75,
  kOldAuthHead = 0x76,
  kOldSubBlock = 0x77,
  kOldRecovery = 0x78,
  kNewAuthHead = 0x79,
  kSubHead = 0x7A,
  kEndArcHead = 0x7B,
};

// Main header flags.
enum : uint16 {
  kMainVolume = 0x0001,
  kMainOldComment = 0x0002,
  kMainLock = 0x0004,
  kMainSolid = 0x0008,
  kMainNewNumbering = 0x0010,
  kMainAuth = 0x0020,
  kMainRecovery = 0x0040,
  kMainEncryptedHeaders = 0x0080,
  kMainFirstVolume = 0x0100,
  kMainEncryptVer = 0x0200,
};

// File and sub-block header flags.
enum : uint16 {
  kFileSplitBefore = 0x0001,
  kFileSplitAfter = 0x0002,
  kFileEncrypted = 0x0004,
  kFileCrcParsedOnly = 0x0008,
  kFileSolid = 0x0010,
  kFileDirectoryMask = 0x00E0,
  kFileLarge = 0x0100,
  kFileUnicode = 0x0200,
  kFileSalt = 0x0400,
  kFileVersion = 0x0800,
  kFileExtTime = 0x1000,
};

// End-of-archive flags.
enum : uint16 {
  kEndNextVolume = 0x0001,
  kEndDataCrc = 0x0002,
  kEndEncryptedPadding = 0x0004,
  kEndVolNumber = 0x0008,
};

// Generic blocks: a 4-byte data size follows the base header, the data the header.
const uint16 kLongBlock = 0x8000;

// Methods and versions.
const byte kMethodStored = 0x30;
const byte kMethodBest = 0x35;
// The highest unpack version this program decodes.
const byte kMaxUnpackVersion = 36;

// Host systems: 0 to 2 store Windows-style attributes.
enum : byte {
  kHostMsDos = 0,
  kHostOs2 = 1,
  kHostWin32 = 2,
  kHostUnix = 3,
  kHostMacOs = 4,
  kHostBeOs = 5,
};

// Writes the 7 signature bytes into marker. The signature is assembled at run time,
// never kept as one constant: the module searches its own file for it, and a
// contiguous copy inside the module's code or data would be found first.
void MakeArchiveMarker(byte marker[kMarkerSize]);
