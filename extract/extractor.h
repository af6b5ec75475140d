// The extraction driver: every entry of the archive into the current folder, which
// the caller has made the destination. It walks the archive header by header, makes
// each stored name safe below the current folder, creates folders and files under the
// overwrite policy, streams the data through the decoder, checks the CRC-32 of every
// file, restores the modification time and attributes, applies the NTFS sub-blocks
// that follow an entry and follows the archive into further volumes. Every failure is
// logged and recorded through the error handler; fatal ones end the process.
#pragma once

#include "extract/extract_options.h"
#include "extract/folder_times.h"
#include "extract/packed_data_stream.h"
#include "platform/system_types.h"

class Archive;
class Decompressor;
class File;

// The whole extraction of archiveName (in kTest mode: decoding and checking only).
// Resets the error handler first; errorHandler.exitCode holds the outcome
// afterwards (1 when nothing was extracted).
void StartExtraction(const char *archiveName, ExtractMode mode = ExtractMode::kExtract);

class Extractor {
 public:
  explicit Extractor(ExtractOptions *options);
  Extractor(const Extractor &) = delete;
  Extractor &operator=(const Extractor &) = delete;
  // Frees the decoder and wipes the password.
  ~Extractor();

  // Opens the archive, checks it and extracts its entries.
  void ExtractArchive(const char *archiveName);
  // Handles the block that ReadHeader (whose result is headerSize) has just read;
  // false ends the walk.
  bool ExtractCurrentFile(Archive *archive, size_t headerSize);

  PackedDataStream stream;
  // Made once per run and used for every compressed entry, so that a solid archive's
  // decoder state carries from entry to entry; null without a built-in decoder.
  Decompressor *decompressor = nullptr;
  // Directories and files taken for extraction in the run.
  int matchedCount = 0;
  // Password for entry data, asked at the first encrypted entry of the run.
  char password[128] = {};
  // The last file or folder was extracted completely: the sub-blocks after it apply.
  bool prevExtracted = false;
  // An authenticity block was met in the current volume: no entry after it counts.
  bool authBlockSeen = false;
  // Output path of the current entry, relative to the destination (ANSI code page),
  // and its UTF-16 form (empty when the stored name is not Unicode). They outlive the
  // entry for the sub-blocks that follow it.
  char destFileName[1024] = {};
  wchar destFileNameW[1024] = {};
  // The folders of the run, whose times are set when it ends.
  FolderTimes folderTimes;

 private:
  // What a file header says about its entry once the names are settled.
  struct Entry {
    char name[1024];
    wchar nameW[1024];
    bool skipSolid;
    bool testOnly;
    bool writeFile;
  };

  bool HandleBlock(Archive *archive);
  bool ExtractFileHeader(Archive *archive);
  bool SelectEntry(Archive *archive, Entry *entry);
  bool ReportEntry(const char *name, bool skipped);
  void ExtractDirectory(Archive *archive);
  void CreateFileOrRetry(Archive *archive, File *output, Entry *entry);
  void ExtractFileData(Archive *archive, File *output, Entry *entry);
  void DecodeData(Archive *archive, File *output, const Entry &entry);
  // The CRC check, then the time, closing and attributes; false for a failed CRC.
  bool FinishFile(Archive *archive, File *output, const Entry &entry);

  ExtractOptions *options;
  bool testMode;
};
