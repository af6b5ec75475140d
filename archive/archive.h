// Archive: the archive joined to an executable (or a plain archive file), read one
// block header at a time. It finds the signature, reads the main header, and walks
// the blocks with ReadHeader and SeekToNext, keeping the last header of each kind.
#pragma once

#include "archive/block_format.h"
#include "archive/headers.h"
#include "archive/raw_header_reader.h"
#include "extract/extract_options.h"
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

  ExtractOptions ownOptions;
  RawHeaderReader raw;
  // The name field as read (at most 4095 bytes), NUL-terminated and zero-filled
  // behind it; kept here to keep the reader's stack frame small.
  byte nameWork[kNameWorkSize];
};
