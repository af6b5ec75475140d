/*
 * Builds an archive by appending blocks to a ByteSink, and records the message of the last
 * failure; every method returns false on failure, and a failing sink also sets writeFailed. Prefix
 * bytes are kept in memory so that WriteMarker can check where the signature lands and that no
 * copy of it sits in front. AddEntry writes a placeholder header, streams the data after it
 * through PackEntryData, then overwrites the header in place, so the encoded header length must
 * not change between the two.
 */
#include "pack/archive_writer.h"

#include <algorithm>

#include "platform/crc32.h"

// True when anything goes beyond the DOS time in fileTime: an odd second or a sub-second part of
// mtime, or any other time.
static bool NeedsExtendedTime(const ExtendedTimes &t) {
  return t.mtime.extraSecond || t.mtime.remainder != 0 || t.ctime.present || t.atime.present ||
         t.arcTime.present;
}

FileHeaderFields MakeEntryHeader(const EntryInfo &info, const PackedEntry &packed) {
  FileHeaderFields f;
  f.type = kFileHead;
  f.flags = info.extraFlags;
  if (info.directory)
    f.flags |= kFileDirectoryMask;
  // Example: a 5 GB size does not fit the 32-bit fields, so kFileLarge adds the high halves; an
  // unpacked size of exactly 0xFFFFFFFF takes them too.
  if (info.largeSizes || packed.unpSize >= 0xFFFFFFFFu || packed.packSize > 0xFFFFFFFFu)
    f.flags |= kFileLarge;
  f.packSize = packed.packSize;
  f.unpSize = packed.unpSize;
  f.hostOs = info.hostOs;
  f.fileCrc = info.directory ? 0 : packed.crc;
  f.fileTime = info.times.mtime.dosTime;
  f.unpVer = info.directory ? 20 : packed.unpVer;
  f.method = kMethodStored;
  if (!info.directory)
    f.method = packed.method;
  f.fileAttr = info.attributes;
  if (!info.nameW.empty()) {
    f.flags |= kFileUnicode;
    f.nameField = MakeUnicodeNameField(info.name, info.nameW, info.nameForm);
  } else {
    f.nameField.assign(info.name.begin(), info.name.end());
  }
  if (info.salt) {
    f.flags |= kFileSalt;
    f.salt = *info.salt;
  }
  // mtime is marked present on a copy so that its group is written even when only ctime, atime or
  // arcTime called for the field.
  if (NeedsExtendedTime(info.times)) {
    f.flags |= kFileExtTime;
    ExtendedTimes times = info.times;
    times.mtime.present = true;
    f.extTime = EncodeExtendedTime(times);
  }
  return f;
}

bool ArchiveWriter::Fail(const std::string &message) {
  error = message;
  return false;
}

bool ArchiveWriter::WriteError() {
  writeFailed = true;
  return Fail("write error");
}

bool ArchiveWriter::WritePrefix(const Bytes &bytes) {
  prefix.insert(prefix.end(), bytes.begin(), bytes.end());
  return sink.Write(bytes) || WriteError();
}

bool ArchiveWriter::WriteMarker() {
  uint64 at = sink.Position();
  // Example: after a 3-byte prefix the reader would not find the signature, so offset 3 is
  // refused; 0 (no prefix) and kMarkerSize up to kSfxSearchSize are accepted.
  if (at != 0 && (at < kMarkerSize || at > kSfxSearchSize))
    return Fail("the archive would start at offset " + std::to_string(at) +
                ", where the reader does not look for it (0, or 7 to 524272)");
  Bytes marker = MarkerBlock();
  if (std::search(prefix.begin(), prefix.end(), marker.begin(), marker.end()) != prefix.end())
    return Fail("the data in front of the archive contains the archive signature");
  archiveStart = at;
  return sink.Write(marker) || WriteError();
}

bool ArchiveWriter::WriteMainHeader(const MainHeaderFields &fields) {
  return sink.Write(EncodeMainHeader(fields)) || WriteError();
}

bool ArchiveWriter::WriteComment(const Bytes &text, bool utf16, const PackSettings &settings) {
  SubBlockInfo info;
  info.name = "CMT";
  info.data = text;
  info.fileAttr = utf16 ? 1 : 0;
  Bytes packed;
  if (CompressForSubBlock(text, settings, &packed)) {
    info.packedData = std::move(packed);
    info.method = settings.method;
  }
  return WriteSubBlock(info);
}

bool ArchiveWriter::WriteSubBlock(const SubBlockInfo &info) {
  if (info.data.size() >= 0xFFFFFFFFu)
    return Fail("sub-block data too large");
  FileHeaderFields f;
  f.type = kSubHead;
  // The CRC and unpacked size describe info.data even when the packed form is what follows the
  // header.
  const Bytes &written = info.packedData ? *info.packedData : info.data;
  f.method = info.packedData ? info.method : kMethodStored;
  f.packSize = written.size();
  f.unpSize = info.data.size();
  f.fileCrc = Crc32Of(info.data.data(), info.data.size());
  f.fileTime = info.fileTime;
  f.fileAttr = info.fileAttr;
  f.nameField.assign(info.name.begin(), info.name.end());
  f.subData = info.subData;
  Bytes header = EncodeFileHeader(f);
  if (header.empty())
    return Fail("sub-block header too large");
  return (sink.Write(header) && sink.Write(written)) || WriteError();
}

bool ArchiveWriter::CheckName(const EntryInfo &info) {
  if (info.name.empty() && info.nameW.empty())
    return Fail("an entry needs a name");
  if (info.name.size() > 1023 || info.nameW.size() > 1023)
    return Fail("name longer than 1023 characters: " + info.name);
  if (info.name.find('\0') != std::string::npos || info.nameW.find(u'\0') != std::u16string::npos)
    return Fail("name contains a NUL character");
  return true;
}

bool ArchiveWriter::AddEntry(const EntryInfo &info, DataSource *source, const PackSettings &settings) {
  if (!CheckName(info))
    return false;
  PackedEntry packed;
  packed.unpSize = info.sizeHint;
  packed.packSize = info.sizeHint;
  // The placeholder takes its sizes from sizeHint so that its kFileLarge choice, and with it the
  // header's length, matches the finished header when the hint is right; its CRC is still 0.
  FileHeaderFields placeholder = MakeEntryHeader(info, packed);
  Bytes header = EncodeFileHeader(placeholder);
  if (header.empty())
    return Fail("header too large: " + info.name);
  uint64 headerPos = sink.Position();
  if (!sink.Write(header))
    return WriteError();
  // Directories and entries without a source get empty data, with the CRC of zero bytes.
  if (!info.directory && source != nullptr) {
    PackStatus status = PackEntryData(*source, sink, settings, &packed);
    if (status == PackStatus::kWriteError)
      return WriteError();
    if (status != PackStatus::kOk)
      return Fail(std::string(PackStatusText(status)) + ": " + info.name);
  } else {
    packed = PackedEntry();
    packed.crc = Crc32Of(nullptr, 0);
  }
  FileHeaderFields finished = MakeEntryHeader(info, packed);
  // In the other direction, where the real sizes need the 64-bit fields that the placeholder
  // lacks, the header grows and the check below refuses it.
  if ((finished.flags & kFileLarge) != (placeholder.flags & kFileLarge))
    finished.flags |= kFileLarge;  // keep the header's size: the placeholder already has the fields
  Bytes patched = EncodeFileHeader(finished);
  // The data already follows the header, so a header of another length cannot be written back.
  // Example: a sizeHint of 0 for 5 GB of data leaves the placeholder without the high halves, 8
  // bytes shorter than the finished header.
  if (patched.size() != header.size())
    return Fail("size of " + info.name + " changed while it was packed");
  return sink.WriteAt(headerPos, patched.data(), patched.size()) || WriteError();
}

bool ArchiveWriter::AddEntry(const EntryInfo &info, const Bytes &data, const PackSettings &settings) {
  EntryInfo sized = info;
  // Taking the exact size as the hint makes the placeholder's large-size choice match the finished
  // header.
  sized.sizeHint = data.size();
  MemorySource source(data);
  return AddEntry(sized, &source, settings);
}

bool ArchiveWriter::WriteGenericBlock(uint32 type, uint16 flags, const Bytes &data) {
  return sink.Write(EncodeGenericBlock(type, flags, data)) || WriteError();
}

bool ArchiveWriter::WriteEndArchive(const EndArcFields &fields) {
  return sink.Write(EncodeEndArcHeader(fields)) || WriteError();
}

bool ArchiveWriter::WriteRaw(const Bytes &bytes) { return sink.Write(bytes) || WriteError(); }
