// Archive: the archive joined to an executable (or a plain archive file), read one
// block header at a time. It finds the signature, reads the main header, and walks
// the blocks with ReadHeader and SeekToNext, keeping the last header of each kind.
#pragma once

#include "archive/block_format.h"
#include "archive/headers.h"
#include "archive/raw_header_reader.h"
#include "extract/extract_options.h"
#include "extract/packed_data_stream.h"
#include "platform/array.h"
#include "platform/file.h"

class Archive : public File {
 public:
  // options: the run's options, where encrypted headers take their password from;
  // null gives the archive default options of its own.
  explicit Archive(ExtractOptions *options = nullptr);
  ~Archive() override;

  // Finds the archive in the file just opened (position 0), reads the main header
  // and looks for a comment sub-block in front of the first other block. False when
  // there is no signature in the first 524,279 bytes, the main header is damaged or
  // fails its CRC (unless allowBadMainCrc), or the archive needs a newer reader.
  bool IsArchive(bool allowBadMainCrc);
  // OpenOrReport, then IsArchive(false); on failure logs "unknown format or
  // damaged" and closes the file.
  bool OpenAndCheck(const char *name, const wchar *nameW);
  // IsArchive; when it fails, logs "unknown format or damaged" and ends the run
  // with exit code 2.
  bool CheckArchiveOrExit(bool allowBadMainCrc);

  // Reads the block at the current position into the records. Returns the number
  // of header bytes read, or 0 at the end of the archive or for a damaged header
  // (reported, exit code 3). Afterwards the position is just behind the header:
  // for a file or sub-block header, at the start of its packed data.
  size_t ReadHeader();
  void SeekToNext();
  // ReadHeader until a block of headerType; 0 at the end, at a damaged header, or
  // at an end-of-archive block when that is not what is searched.
  size_t SearchBlock(uint32 headerType);

  // Sub-blocks (sub_block_reader.cpp, comment.cpp).
  //
  // ReadHeader until a sub-block whose name is exactly name; 0 at the end, at a
  // damaged header or at an end-of-archive block. Other blocks are passed.
  size_t SearchSubBlock(const char *name);
  // Unpacks the data of the sub-block just read (subHead; the position at the start
  // of its packed data) into data, or into outFile when that is not null. Uses
  // subDataStream and a decoder of its own, so it can run between the entries of a
  // solid archive. False for a damaged header (exit code 3), an unknown method, an
  // encrypted sub-block without a password, data too large for memory (exit code 1)
  // or a data CRC mismatch (exit code 3, data emptied); nothing is shown. On success
  // data holds exactly the bytes unpacked (never more than unpSize).
  bool ReadSubData(Array<byte> *data, File *outFile);
  // The archive comment as 8-bit text in the ANSI code page, without terminator;
  // true when it is not empty. The file position and the walk are kept.
  bool GetComment(Array<byte> *text);

  // Normalises fileHead after its name was read: directory flags of old versions,
  // attributes of unknown hosts, and backslashes as the only separator.
  void PrepareFileHeader();
  // Substitute attributes (directory or plain file) for entries made on hosts whose
  // attributes this program does not understand.
  void ConvertHostAttributes();
  bool IsDirectory() const { return fileHead.IsDirectory(); }
  bool IsVolumeLabel() const { return fileHead.hostOs <= kHostWin32 && (fileHead.fileAttr & 0x08) != 0; }

  byte marker[kMarkerSize] = {};
  ExtractOptions *options;

  BlockHeader baseHead;
  MainHeader mainHead;
  FileHeader fileHead;
  FileHeader subHead;
  EndArcHeader endArcHead;

  uint32 curHeaderType = 0;
  int64 curBlockPos = 0;
  int64 nextBlockPos = 0;
  uint32 sfxSize = 0;
  bool solid = false;
  bool hasComment = false;
  bool encryptedHeaders = false;
  bool brokenHeader = false;
  uint16 headerCrc = 0;
  // Carries the data of sub-blocks (ReadSubData), apart from the extraction's stream.
  PackedDataStream subDataStream;

 private:
  bool FindMarker();
  void ScanForCommentBlock();
  size_t ReportBrokenHeader();
  size_t ReportEndOfArchive();
  bool CanDecryptHeaders() const;
  bool BeginEncryptedHeader();
  void ParseMainHeader();
  void ParseEndArcHeader();
  void ParseFileHeader(FileHeader &head, bool isSubBlock);
  void ReadName(FileHeader &head);
  void TakeSubData(FileHeader &head);
  void DecodeUnicodeName(FileHeader &head);
  void ReadExtendedTime(FileHeader &head);
  void CheckFileHeaderCrc(FileHeader &head);
  bool AddToNextBlockPos(uint64 size);
  void ReadCommentText(Array<byte> *text);

  ExtractOptions ownOptions;
  RawHeaderReader raw;
  // The name field as read (at most 4095 bytes), NUL-terminated and zero-filled
  // behind it; kept here to keep the reader's stack frame small.
  byte nameWork[kNameWorkSize];
};
