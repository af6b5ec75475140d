// ArchiveWriter: writes a sound archive block by block into a ByteSink, computing
// every size and CRC. Optionally a module (or anything else) goes in front of the
// archive: an installer is the module with the archive joined to its end.
//
// Order of calls: WritePrefix (optional, repeatable), WriteMarker, WriteMainHeader,
// WriteComment / WriteSubBlock, AddEntry..., WriteEndArchive. WriteRaw and
// WriteGenericBlock insert anything anywhere, for tests.
#pragma once

#include <optional>
#include <string>

#include "pack/blocks.h"
#include "pack/byte_sink.h"
#include "pack/entry_packer.h"
#include "pack/unicode_name_encoder.h"

// One entry as the packer describes it; MakeEntryHeader derives the header fields.
struct EntryInfo {
  std::string name;      // OEM code page, '\' between folders
  std::u16string nameW;  // empty: the name is not Unicode
  UnicodeNameForm nameForm = UnicodeNameForm::kShortest;
  bool directory = false;
  uint32 attributes = FILE_ATTRIBUTE_ARCHIVE;
  uint8_t hostOs = kHostWin32;
  // mtime gives the header's fileTime; the parts DOS cannot hold, and the other
  // times, go into the extended-time field when there are any.
  ExtendedTimes times;
  // Further flags as they are: kFileVersion, kFileSolid, kFileEncrypted, kFileSplit...
  uint16 extraFlags = 0;
  std::optional<std::array<uint8_t, kSaltSize>> salt;
  // Writes 64-bit sizes even when the sizes would fit in 32 bits.
  bool largeSizes = false;
  // Expected unpacked size, to decide on 64-bit sizes before the data is packed.
  uint64 sizeHint = 0;
};

FileHeaderFields MakeEntryHeader(const EntryInfo &info, const PackedEntry &packed);

// A named sub-block: data stored, or given packed as well (packedData with method).
struct SubBlockInfo {
  std::string name;
  Bytes data;  // unpacked; its size and CRC go into the header
  std::optional<Bytes> packedData;
  uint8_t method = kMethodStored;
  Bytes subData;
  uint32 fileAttr = 0;
  uint32 fileTime = 0;
};

class ArchiveWriter {
 public:
  explicit ArchiveWriter(ByteSink &sink) : sink(sink) {}

  // Bytes in front of the archive: the module of an installer.
  bool WritePrefix(const Bytes &bytes);
  // The signature. Refused where the reader would not find it: at offsets 1 to 6,
  // beyond offset 524,272, or behind a prefix that holds a signature itself.
  bool WriteMarker();
  bool WriteMainHeader(const MainHeaderFields &fields = {});
  // The archive comment ("CMT"): 8-bit text, or UTF-16 little-endian text;
  // compressed (a stream of its own) when settings ask for it and it pays.
  bool WriteComment(const Bytes &text, bool utf16, const PackSettings &settings = {});
  bool WriteSubBlock(const SubBlockInfo &info);
  // A file (data from source; null for none) or a directory.
  bool AddEntry(const EntryInfo &info, DataSource *source, const PackSettings &settings = {});
  bool AddEntry(const EntryInfo &info, const Bytes &data, const PackSettings &settings = {});
  bool WriteGenericBlock(uint32 type, uint16 flags, const Bytes &data);
  bool WriteEndArchive(const EndArcFields &fields = {});
  bool WriteRaw(const Bytes &bytes);

  // Offset of the signature (the size of the prefix), once written.
  uint64 ArchiveStart() const { return archiveStart; }
  const std::string &Error() const { return error; }
  // The last failure was the sink's (disk full and the like), not the input's.
  bool WriteFailed() const { return writeFailed; }

 private:
  bool Fail(const std::string &message);
  bool WriteError();
  bool CheckName(const EntryInfo &info);

  ByteSink &sink;
  Bytes prefix;
  uint64 archiveStart = 0;
  std::string error;
  bool writeFailed = false;
};
