// Archive: finding the archive in the file, checking it, and walking its blocks.
// Reading one header is in read_header.cpp, file and sub-block headers in
// file_header.cpp.
#include "archive/archive.h"

#include "platform/memory.h"
#include "platform/strings.h"
#include "run/error_handler.h"
#include "ui/text.h"

Archive::Archive(ExtractOptions *runOptions) : options(runOptions != nullptr ? runOptions : &ownOptions) {}

Archive::~Archive() = default;

// Steps 1 to 3 of the search: the signature at offset 0, or the first one that lies
// wholly within the 524,272 bytes read from offset 7. On success the file stands
// behind the signature and sfxSize is its offset.
bool Archive::FindMarker() {
  byte expected[kMarkerSize];
  MakeArchiveMarker(expected);
  if (Read(marker, kMarkerSize) != static_cast<int>(kMarkerSize))
    return false;
  sfxSize = 0;
  if (MemCmp(marker, expected, kMarkerSize) == 0)
    return true;

  byte *window = static_cast<byte *>(Alloc(kSfxSearchBuffer));
  if (window == nullptr)
    OutOfMemory();
  int64 start = Tell();
  size_t got = 0;
  while (got < kSfxSearchSize) {
    int count = Read(window + got, static_cast<int>(kSfxSearchSize - got));
    if (count <= 0)
      break;
    got += static_cast<size_t>(count);
  }
  bool found = false;
  for (size_t i = 0; i + kMarkerSize <= got; i++) {
    if (window[i] != expected[0])
      continue;
    if (MemCmp(window + i, expected, kMarkerSize) == 0) {
      sfxSize = static_cast<uint32>(start + static_cast<int64>(i));
      found = true;
      break;
    }
  }
  Free(window);
  if (!found)
    return false;
  Seek(sfxSize, FILE_BEGIN);
  return Read(marker, kMarkerSize) == static_cast<int>(kMarkerSize);
}

bool Archive::IsArchive(bool allowBadMainCrc) {
  encryptedHeaders = false;
  if (!FindMarker())
    return false;

  // A main header that cannot be read is not accepted: its record would be that of
  // an earlier volume (or empty), and the walk would start from a stale position.
  if (ReadHeader() == 0 || curHeaderType != kMainHead)
    return false;
  SeekToNext();
  if (headerCrc != mainHead.headCrc) {
    ReportError(LoadText(IDS_MAIN_HEADER_CORRUPT));
    if (!allowBadMainCrc)
      return false;
  }

  solid = (mainHead.flags & kMainSolid) != 0;
  hasComment = (mainHead.flags & kMainOldComment) != 0;
  encryptedHeaders = (mainHead.flags & kMainEncryptedHeaders) != 0;

  if (mainHead.encryptVer > kMaxEncryptVersion || (encryptedHeaders && !CanDecryptHeaders())) {
    SetErrorCode(kExitWarning);
    return false;
  }
  ScanForCommentBlock();
  return true;
}

// Sets hasComment when a "CMT" sub-block stands among the sub-blocks right after
// the main header; the walk position is left as it was.
void Archive::ScanForCommentBlock() {
  SavedPosition saved(this);
  int64 savedCur = curBlockPos;
  int64 savedNext = nextBlockPos;
  while (ReadHeader() != 0 && curHeaderType == kSubHead) {
    if (StrCmp(subHead.fileName, "CMT") == 0)
      hasComment = true;
    SeekToNext();
  }
  curBlockPos = savedCur;
  nextBlockPos = savedNext;
}

bool Archive::OpenAndCheck(const char *name, const wchar *nameW) {
  if (!OpenOrReport(name, nameW))
    return false;
  if (!IsArchive(false)) {
    ReportError(LoadText(IDS_UNKNOWN_FORMAT));
    Close();
    return false;
  }
  return true;
}

bool Archive::CheckArchiveOrExit(bool allowBadMainCrc) {
  if (IsArchive(allowBadMainCrc))
    return true;
  ReportError(LoadText(IDS_UNKNOWN_FORMAT));
  FatalExit(kExitFatal);
}

// A block whose data reaches past the end of the file is passed by going to the end:
// the next ReadHeader then reports the unexpected end (nextBlockPos is beyond the
// file). Seeking to the position itself could end the run with a seek error where
// the system refuses positions that large.
void Archive::SeekToNext() {
  int64 length = FileLength();
  Seek(nextBlockPos < length ? nextBlockPos : length, FILE_BEGIN);
}

size_t Archive::SearchBlock(uint32 headerType) {
  uint32 count = 0;
  for (;;) {
    size_t size = ReadHeader();
    if (size == 0)
      return 0;
    if (curHeaderType == kEndArcHead && headerType != kEndArcHead)
      return 0;
    if (++count % 128 == 0)
      CheckUserBreak();
    if (curHeaderType == headerType)
      return size;
    SeekToNext();
  }
}

void Archive::ConvertHostAttributes() {
  if (fileHead.hostOs >= kHostUnix)
    fileHead.fileAttr = IsDirectory() ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
}

void Archive::PrepareFileHeader() {
  if (fileHead.unpVer < 20 && (fileHead.fileAttr & FILE_ATTRIBUTE_DIRECTORY) != 0)
    fileHead.flags |= kFileDirectoryMask;
  if (fileHead.hostOs >= 6)
    fileHead.fileAttr = IsDirectory() ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  for (char *p = fileHead.fileName; *p != 0; p = CharNextDbcs(p))
    if (*p == '/')
      *p = '\\';
  for (wchar *p = fileHead.fileNameW; *p != 0; p++)
    if (*p == '/')
      *p = '\\';
}
