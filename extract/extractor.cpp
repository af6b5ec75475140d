// The extraction driver: StartExtraction, the per-archive walk and the handling of
// each block.
#include "extract/extractor.h"

#include "archive/archive.h"
#include "extract/decoder_link.h"
#include "extract/next_volume.h"
#include "extract/output_file.h"
#include "extract/sub_blocks.h"
#include "platform/charset.h"
#include "platform/crc32.h"
#include "platform/file_system.h"
#include "platform/path_convert.h"
#include "platform/path_names.h"
#include "platform/strings.h"
#include "platform/wildcard.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "ui/log.h"
#include "ui/prompts.h"
#include "ui/text.h"

namespace {

// Output files are given their final size up front only when it is plausible: at
// most this many times the packed size...
constexpr uint64 kMaxPreallocRatio = 2048;
// ...and either below this size or wholly inside this volume, so that a damaged
// header cannot make the program reserve an absurd amount of disk.
constexpr uint64 kSmallPreallocSize = 100000000;

void ReportNameError(int id, const char *name) { ReportError(LoadText(id), name); }

}  // namespace

void StartExtraction(const char *archiveName, ExtractMode mode) {
  InitCrc32Table();
  // Errors recorded before this (while the script was read) are forgotten.
  ResetErrors();
  ExtractOptions *options = new ExtractOptions;
  if (options == nullptr) OutOfMemory();
  StrNCpy(options->archiveName, archiveName, sizeof(options->archiveName) - 1);
  options->archiveName[sizeof(options->archiveName) - 1] = 0;
  options->mode = mode;
  Extractor *extractor = new Extractor(options);
  if (extractor == nullptr) OutOfMemory();
  extractor->ExtractArchive(options->archiveName);
  // Nothing extracted at all is a warning, without a message.
  if (extractor->matchedCount == 0) SetErrorCode(kExitWarning);
  delete extractor;
  MemSet(options->password, 0, sizeof(options->password));
  delete options;
}

Extractor::Extractor(ExtractOptions *runOptions)
    : options(runOptions), testMode(runOptions->mode == ExtractMode::kTest) {
  decompressor = CreateDecompressor(&stream);
}

Extractor::~Extractor() {
  DestroyDecompressor(decompressor);
  MemSet(password, 0, sizeof(password));
}

void Extractor::ExtractArchive(const char *archiveName) {
  Archive *archive = new Archive(options);
  if (archive == nullptr) OutOfMemory();
  if (!archive->OpenOrReport(archiveName, nullptr)) {
    SetErrorCode(kExitOpen);
  } else if (!archive->IsArchive(true)) {
    // The installer's own file has another extension: that the archive is missing
    // was reported when the script was read.
    if (CmpExt(archiveName, "zox")) SetErrorCode(kExitWarning);
  } else if (archive->IsOpen()) {  // a wrong password for encrypted headers closes it
    stream.arcLength = archive->FileLength();
    if (options->password[0] != 0) StrCpy(password, options->password);
    stream.nextVolumeNeeded = false;
    prevExtracted = false;
    authBlockSeen = false;
    while (ExtractCurrentFile(archive, archive->ReadHeader())) {
    }
  }
  folderTimes.ApplyInReverse();
  delete archive;
}

bool Extractor::ExtractCurrentFile(Archive *archive, size_t headerSize) {
  if (headerSize == 0) {
    // No further header here: the archive is finished, unless the entry handled
    // last continues in the next volume.
    if (!stream.nextVolumeNeeded) return false;
    if (!SwitchToNextVolume(archive, nullptr)) {
      SetErrorCode(kExitWarning);
      return false;
    }
    authBlockSeen = false;
  }
  return HandleBlock(archive);
}

bool Extractor::HandleBlock(Archive *archive) {
  switch (archive->curHeaderType) {
    case kOldAuthHead:
    case kNewAuthHead:
      authBlockSeen = true;
      archive->SeekToNext();
      return true;
    case kSubHead:
      if (StrCmp(archive->subHead.fileName, "AV") == 0) authBlockSeen = true;
      if (prevExtracted)
        ApplySubBlock(options, archive, destFileName, destFileNameW[0] != 0 ? destFileNameW : nullptr);
      archive->SeekToNext();
      return true;
    case kEndArcHead:
      if ((archive->endArcHead.flags & kEndNextVolume) == 0) return false;
      if (!SwitchToNextVolume(archive, nullptr)) {
        SetErrorCode(kExitWarning);
        return false;
      }
      authBlockSeen = false;
      // The loop reads the header that the switch found again.
      archive->Seek(archive->curBlockPos, FILE_BEGIN);
      return true;
    case kFileHead:
      return ExtractFileHeader(archive);
    default:
      archive->SeekToNext();
      return true;
  }
}

// Settles the names of the entry in fileHead: entry->name (ANSI code page) and
// entry->nameW (empty unless the stored name is Unicode), both reduced to the part
// that is safe below the current folder. Returns whether the entry is selected.
bool Extractor::SelectEntry(Archive *archive, Entry *entry) {
  FileHeader &head = archive->fileHead;
  OemToAnsi(head.fileName, head.fileName, sizeof(head.fileName));
  StrCpy(entry->name, head.fileName);
  entry->nameW[0] = 0;
  // The mask "*" takes every name except the system's own "__zox_" entries.
  bool selected = StrLen(head.fileName) < sizeof(head.fileName) &&
                  WcsLen(head.fileNameW) < kNameBufferSize && CmpName("*", head.fileName);
  if ((head.flags & kFileUnicode) != 0) {
    ConvertPathW(head.fileNameW, entry->nameW);
    // The narrow name follows the Unicode one where the code page can show it.
    char ansi[kNameBufferSize];
    if (WideToChar(entry->nameW, ansi, sizeof(ansi)) && IsNameUsable(ansi)) StrCpy(entry->name, ansi);
  }
  ConvertPath(entry->name, entry->name);
  // Entries with a version suffix are older copies of another entry.
  if ((head.flags & kFileVersion) != 0) selected = false;
  return selected;
}

bool Extractor::ReportEntry(const char *name, bool skipped) {
  if (!testMode) return ReportFileProgress(name, skipped);
  LogMessage(skipped ? LoadText(IDS_SKIPPING) : "Testing %s", name);
  PumpOneMessage();
  return installerState.cancelState == 0;
}

bool Extractor::ExtractFileHeader(Archive *archive) {
  prevExtracted = false;
  if (authBlockSeen) return false;
  FileHeader &head = archive->fileHead;
  Entry entry;
  bool selected = SelectEntry(archive, &entry);
  if (archive->IsVolumeLabel()) return true;  // a label carries no packed data
  archive->ConvertHostAttributes();
  stream.nextVolumeNeeded = (head.flags & kFileSplitAfter) != 0;
  stream.nextVolumeMissing = false;
  archive->Seek(archive->nextBlockPos - static_cast<int64>(head.fullPackSize), FILE_BEGIN);

  entry.skipSolid = false;
  entry.testOnly = false;
  if (!selected) {
    // In a solid archive every entry is decoded, to keep the decoder state right.
    entry.skipSolid = archive->solid;
    if (!entry.skipSolid) {
      archive->SeekToNext();
      return true;
    }
  }
  if (!ReportEntry(entry.name, entry.skipSolid)) return false;
  if ((head.flags & kFileEncrypted) != 0 && password[0] == 0 &&
      !AskPassword(entry.name, password) && installerState.cancelState != 0) {
    // Logged even though the run is cancelled: it tells why the extraction stops.
    LogError(LoadText(IDS_WRONG_PASSWORD), entry.name);
    return false;
  }
  StrCpy(destFileName, entry.name);
  if ((head.flags & kFileUnicode) != 0)
    WcsCpy(destFileNameW, entry.nameW);
  else
    destFileNameW[0] = 0;
  // An entry that continues from a previous volume is not extracted from its middle.
  entry.writeFile = !entry.skipSolid && (head.flags & kFileSplitBefore) == 0;
  if (head.method != kMethodStored && !CanDecompress(head.unpVer)) {
    ReportNameError(IDS_UNKNOWN_METHOD, entry.name);
    entry.writeFile = false;
    SetErrorCode(kExitWarning);
  }

  if (archive->IsDirectory()) {
    if (entry.writeFile) ExtractDirectory(archive);
    // A folder carries no packed data; a header that claims some is walked past it.
    archive->SeekToNext();
    return true;
  }
  {
    File output;
    ExtractFileData(archive, &output, &entry);
    // A file still open here failed: its destructor deletes it.
  }
  if (stream.nextVolumeMissing || !archive->IsOpen()) return false;
  if (!entry.writeFile) archive->SeekToNext();  // passed over without decoding
  return true;
}

void Extractor::ExtractDirectory(Archive *archive) {
  matchedCount++;
  if (testMode) return;
  FileHeader &head = archive->fileHead;
  MakeDirResult result = MakeDir(destFileName, destFileNameW, head.fileAttr);
  bool exists = false;
  if (result != MakeDirResult::kCreated) {
    exists = FileExist(destFileName, destFileNameW);
    if (exists && !IsDir(GetFileAttr(destFileName, destFileNameW))) {
      // A file holds the name: the replace prompt decides whether it goes.
      bool declined;
      CreateOutputFile(nullptr, destFileName, destFileNameW, &declined, head.fullUnpSize,
                       head.fileTime);
      exists = false;
    }
    CreatePath(destFileName, destFileNameW, true);
    result = MakeDir(destFileName, destFileNameW, head.fileAttr);
  }
  if (result == MakeDirResult::kCreated) {
    prevExtracted = true;
  } else if (exists) {
    SetFileAttr(destFileName, destFileNameW, head.fileAttr);
    prevExtracted = true;
  } else {
    ReportNameError(IDS_CANNOT_CREATE_FOLDER, destFileName);
    SetErrorCode(kExitCreate);
  }
  // The time is set when the run ends, after the folder's contents are written.
  if (prevExtracted && !folderTimes.Remember(destFileName, destFileNameW, head.mtime)) OutOfMemory();
}

// Creates the output file; when that fails for a name the file system cannot take,
// tries once more with the offending characters replaced by '_'.
void Extractor::CreateFileOrRetry(Archive *archive, File *output, Entry *entry) {
  FileHeader &head = archive->fileHead;
  bool declined = false;
  if (CreateOutputFile(output, destFileName, destFileNameW, &declined, head.fullUnpSize, head.fileTime))
    return;
  entry->writeFile = false;
  if (declined) return;
  ReportNameError(IDS_CANNOT_CREATE, destFileName);
  SetErrorCode(kExitCreate);
  if (IsNameUsable(destFileName)) return;
  MakeNameUsable(destFileName, true);
  destFileNameW[0] = 0;
  CreatePath(destFileName, nullptr, true);
  if (CreateOutputFile(output, destFileName, destFileNameW, &declined, head.fullUnpSize, head.fileTime))
    entry->writeFile = true;
  else if (!declined)
    ReportNameError(IDS_CANNOT_CREATE, destFileName);
}

void Extractor::ExtractFileData(Archive *archive, File *output, Entry *entry) {
  if (entry->writeFile && !testMode) CreateFileOrRetry(archive, output, entry);
  if (!entry->writeFile && archive->solid) {
    // Decoded without output and without a CRC check, so that the solid decoder
    // state stays right for the entries after it.
    entry->skipSolid = true;
    entry->testOnly = true;
    entry->writeFile = true;
  }
  if (testMode) entry->testOnly = true;
  if (!entry->writeFile) return;
  if (!entry->skipSolid) {
    // An entry named like a system device opens the device.
    if (output->IsDevice()) WriteErrorExit(destFileName);
    matchedCount++;
  }
  DecodeData(archive, output, *entry);
  FinishFile(archive, output, *entry);
}

void Extractor::DecodeData(Archive *archive, File *output, const Entry &entry) {
  FileHeader &head = archive->fileHead;
  stream.ResetEntry();
  stream.SetEncryption((head.flags & kFileEncrypted) != 0 ? head.unpVer : 0, password,
                       (head.flags & kFileSalt) != 0 ? head.salt : nullptr, head.unpVer >= 36);
  stream.packedSizeLeft = head.fullPackSize;
  stream.SetFiles(archive, output);
  stream.testMode = entry.testOnly;
  stream.skipUnpCrc = entry.skipSolid;
  // packSize * 2048 > unpSize, without overflowing.
  bool preallocate = !entry.testOnly && !archive->brokenHeader &&
                     head.fullPackSize > head.fullUnpSize / kMaxPreallocRatio &&
                     (head.fullUnpSize < kSmallPreallocSize ||
                      static_cast<uint64>(archive->FileLength()) > head.fullPackSize);
  if (preallocate) output->Prealloc(static_cast<int64>(head.fullUnpSize));
  output->allowDelete = true;
  if ((head.flags & kFileSplitBefore) == 0) {
    if (head.method == kMethodStored)
      stream.UnstoreData(head.fullUnpSize);
    else
      DecompressEntry(decompressor, head.unpVer, (head.flags & kFileSolid) != 0, head.fullUnpSize);
  }
  // Data that ended before the size given in the header leaves no zero tail behind.
  if (preallocate) output->Truncate();
  if (archive->IsOpen()) archive->SeekToNext();
}

bool Extractor::FinishFile(Archive *archive, File *output, const Entry &entry) {
  FileHeader &head = archive->fileHead;
  if (!entry.skipSolid && stream.UnpackedCrc() != head.fileCrc) {
    bool encrypted = (head.flags & kFileEncrypted) != 0;
    ReportNameError(encrypted ? IDS_CRC_FAILED_ENCRYPTED : IDS_CRC_FAILED, entry.name);
    SetErrorCode(kExitCrc);
    return false;  // the output, still open, is deleted
  }
  if (entry.testOnly) return true;
  output->SetOpenFileTime(&head.mtime);
  output->Close();
  output->SetAttributes(head.fileAttr);
  prevExtracted = true;
  return true;
}
