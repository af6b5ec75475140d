// zoxpak a: creates an archive, or an installer with -sfx, from files and folders.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "pack/archive_writer.h"
#include "pack/lz_encoder.h"
#include "pack/messages_block.h"
#include "pack/module_version.h"
#include "run/error_handler.h"
#include "tools/zoxpak/commands.h"
#include "tools/zoxpak/host_names.h"
#include "tools/zoxpak/installed_modules.h"
#include "tools/zoxpak/output_file.h"
#include "tools/zoxpak/progress_line.h"
#include "tools/zoxpak/source_tree.h"
#include "tools/zoxpak/windows_names.h"
#include "ui/message_table.h"

namespace {

// Replaces *bytes with the whole file, read in binary; an empty file gives an empty buffer and
// true. It returns false only when the file cannot be opened or a read error occurs.
bool ReadWholeFile(const std::string &path, Bytes *bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reading to the end sets eof and fail as a matter of course, so only bad() means the read
  // failed.
  return !in.bad();
}

// The lines of a list file (-x@LISTFILE, @LISTFILE): one name or pattern a line,
// line ends LF or CR LF, empty lines left out.
bool ReadListFile(const std::string &path, std::vector<std::string> *lines) {
  // Lines are appended, so patterns or names already in *lines stay in front of them.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  for (std::string line; std::getline(in, line);) {
    // getline splits at LF; dropping one trailing CR handles CR LF, and a line of only CR then
    // counts as empty. Blanks around a name are kept.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty())
      lines->push_back(line);
  }
  return !in.bad();
}

// The comment as stored: UTF-16 text (from a UTF-16 file with its byte-order mark,
// or from UTF-8 text that is not plain ASCII), else the file's bytes as 8-bit text.
bool MakeCommentText(const Bytes &file, Bytes *text, bool *utf16, std::string *error) {
  *utf16 = false;
  if (file.size() >= 2 && file[0] == 0xFF && file[1] == 0xFE) {
    text->assign(file.begin() + 2, file.end());
    *utf16 = true;
    return true;
  }
  // An EF BB BF mark is dropped; whether it was there decides if text that fails to decode is an
  // error or plain bytes.
  bool utf8Mark = file.size() >= 3 && file[0] == 0xEF && file[1] == 0xBB && file[2] == 0xBF;
  std::string body(file.begin() + (utf8Mark ? 3 : 0), file.end());
  bool ascii = true;
  for (unsigned char c : body)
    ascii = ascii && c < 0x80;
  std::u16string wide;
  // Unmarked text that is ASCII, or that does not decode as UTF-8, is stored byte for byte: "abc"
  // stays 3 bytes.
  if (!utf8Mark && (ascii || !DecodeUtf8(body, &wide))) {
    text->assign(body.begin(), body.end());
    return true;
  }
  // With a mark, the test above stops before decoding, so marked text is decoded here; this is the
  // one case that returns false.
  if (!DecodeUtf8(body, &wide)) {
    *error = "the comment file has a UTF-8 mark but is not UTF-8";
    return false;
  }
  text->clear();
  // Low byte first: U+00E9 becomes E9 00, the same order as text taken after an FF FE mark.
  for (char16_t unit : wide) {
    text->push_back(static_cast<uint8_t>(unit));
    text->push_back(static_cast<uint8_t>(unit >> 8));
  }
  *utf16 = true;
  return true;
}

// Windows attributes for a host file: read-only when the owner may not write.
uint32 AttributesOf(const SourceEntry &entry) {
  // Mode 0444 on a file gives ARCHIVE plus READONLY; only the owner's write bit counts.
  uint32 attributes = entry.directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if ((entry.info.st_mode & S_IWUSR) == 0)
    attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

ExactTime ModificationTime(const struct stat &info) {
  std::tm local{};
  time_t seconds = info.st_mtim.tv_sec;
  // Local time, with the month counted from 0 and the year from 1900, hence the +1 and +1900;
  // tv_nsec 123456789 becomes 1234567 hundred-nanosecond units.
  localtime_r(&seconds, &local);
  LocalTime time{static_cast<uint32>(local.tm_year + 1900), static_cast<uint32>(local.tm_mon + 1),
                 static_cast<uint32>(local.tm_mday),        static_cast<uint32>(local.tm_hour),
                 static_cast<uint32>(local.tm_min),         static_cast<uint32>(local.tm_sec),
                 static_cast<uint32>(info.st_mtim.tv_nsec / 100)};
  return ToExactTime(time);
}

// A file's bytes on their way to the encoder, counted on the progress line.
class ProgressSource : public DataSource {
 public:
  ProgressSource(DataSource &inner, ProgressLine &progress) : inner(inner), progress(progress) {}
  long Read(void *data, size_t size) override {
    long n = inner.Read(data, size);
    if (n > 0)
      progress.Add(static_cast<uint64_t>(n));
    return n;
  }
  bool Rewind() override { return inner.Rewind(); }

 private:
  DataSource &inner;
  ProgressLine &progress;
};

// Run takes the steps in order: ReadInputs fills module, messagesBlock and comment, the scan fills
// scan, CheckNames adds warnings, and WriteArchive uses all of them through one ArchiveWriter. The
// fields carry one run's state from step to step.
class AddCommand {
 public:
  explicit AddCommand(const CommandLine &line) : line(line) {}
  int Run();

 private:
  int ReadInputs();
  int CheckNames();
  void PrintSummary(uint64 archiveSize, uint64 moduleSize) const;
  int ReadModule();
  int ReadMessagesBlock();
  int WriteArchive(ArchiveWriter &writer);
  int AddSource(ArchiveWriter &writer, const SourceEntry &entry);
  // A failed write gives the write-error code and any other writer failure the fatal one, with the
  // writer's message either way.
  int WriterFailure(const ArchiveWriter &writer) {
    return ToolError(writer.WriteFailed() ? kExitWrite : kExitFatal, writer.Error());
  }

  PackSettings SettingsFor(bool solidEntry) const {
    PackSettings settings;
    // The level counts up from stored: -m0 is kMethodStored, -m3 is kMethodStored + 3. encoder
    // stays null at -m0, as Run makes it only above level 0.
    settings.method = static_cast<uint8_t>(kMethodStored + line.level);
    settings.encoder = encoder.get();
    settings.solid = solidEntry;
    settings.solidArchive = line.solid;
    return settings;
  }

  const CommandLine &line;
  // One encoder for all entries: a solid entry continues from the one before.
  std::unique_ptr<LzEncoder> encoder;
  // Cleared on the first entry, folder or file, so only that entry lacks the solid flag.
  bool firstEntry = true;
  Bytes module;
  Bytes messagesBlock;
  Bytes comment;
  bool commentUtf16 = false;
  SourceScan scan;
  std::unique_ptr<ProgressLine> progress;
  // Set at construction, so the time printed includes reading inputs and scanning.
  double startSeconds = MonotonicSeconds();
};

// Names the installer would fail to create, or meet twice: a warning each, or with
// -strict an error before anything is written.
int AddCommand::CheckNames() {
  WindowsNameChecker checker;
  std::vector<NameProblem> problems;
  for (const SourceEntry &entry : scan.entries)
    checker.Check(entry.storedName, &problems);
  for (const NameProblem &p : problems) {
    // A control character in a name would drive the terminal: shown as '?'.
    std::string text = p.name + " " + p.problem;
    // Only bytes below 0x20 are replaced; bytes from 0x80 up, the parts of UTF-8 names, stay as
    // they are.
    for (char &c : text)
      c = static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    // With -strict every problem is printed as an error, and one more error with the count ends
    // the command before any entry is written.
    if (line.strictNames)
      ToolError(kExitFatal, text);
    else
      scan.warnings.push_back(text);
  }
  if (line.strictNames && !problems.empty())
    return ToolError(kExitFatal, std::to_string(problems.size()) + " name(s) would break on Windows (-strict)");
  return kExitSuccess;
}

// The ratio is of the archive alone: an installer's module is named apart.
void AddCommand::PrintSummary(uint64 archiveSize, uint64 moduleSize) const {
  uint64 files = 0, folders = 0, bytes = 0;
  for (const SourceEntry &entry : scan.entries) {
    if (entry.directory) {
      folders++;
    } else {
      files++;
      bytes += static_cast<uint64>(entry.info.st_size);
    }
  }
  double seconds = MonotonicSeconds() - startSeconds;
  std::printf("Added %llu files, %llu folders: %llu bytes -> %llu bytes (%.1f%%)", static_cast<unsigned long long>(files),
              static_cast<unsigned long long>(folders), static_cast<unsigned long long>(bytes),
              static_cast<unsigned long long>(archiveSize),
              bytes == 0 ? 100.0 : 100.0 * static_cast<double>(archiveSize) / static_cast<double>(bytes));
  if (moduleSize != 0)
    std::printf(" + %llu bytes of module", static_cast<unsigned long long>(moduleSize));
  std::printf(" in %.1f s\n", seconds);
}

// The module of an installer: "32" or "64" for the installed one, else a path. Only
// a module of ours is taken: joined to anything else, the archive would make a file
// that looks like an installer and is none.
int AddCommand::ReadModule() {
  std::string path = line.sfxModule, error;
  // "32" and "64" become the installed module's path; any other value is read as a path.
  if (IsModuleWidth(path) && !FindInstalledModule(line.sfxModule, &path, &error))
    return ToolError(kExitOpen, error);
  if (!ReadWholeFile(path, &module))
    return ToolError(kExitOpen, "cannot open the module " + path);
  ModuleVersion version = ReadModuleVersion(module);
  if (!version.IsZoxpakModule())
    return ToolError(kExitFatal, path + " is not a Zoxpak installer module (" + DescribeModule(version) +
                                     "); give zoxsfx32.exe or zoxsfx64.exe, or -sfx 32 / -sfx 64");
  return kExitSuccess;
}

int AddCommand::ReadInputs() {
  // The module comes first: ReadMessagesBlock checks the block against the module's size and
  // bytes.
  if (!line.sfxModule.empty()) {
    int code = ReadModule();
    if (code != kExitSuccess)
      return code;
  }
  if (!line.messagesFile.empty()) {
    int code = ReadMessagesBlock();
    if (code != kExitSuccess)
      return code;
  }
  if (!line.commentFile.empty()) {
    Bytes file;
    if (!ReadWholeFile(line.commentFile, &file))
      return ToolError(kExitOpen, "cannot open the comment file " + line.commentFile);
    std::string error;
    if (!MakeCommentText(file, &comment, &commentUtf16, &error))
      return ToolError(kExitFatal, error);
    // The installer reads no larger comment.
    if (comment.size() > kMaxSubDataInMemory)
      return ToolError(kExitFatal, "the comment is longer than " + std::to_string(kMaxSubDataInMemory) +
                                       " bytes as stored: " + line.commentFile);
  }
  return kExitSuccess;
}

// The messages block goes between the module and the archive, where the installer
// looks for it: in its first 523,264 bytes, before the archive signature.
int AddCommand::ReadMessagesBlock() {
  // The parser accepts -messages with any command, so this is where it is refused without -sfx.
  if (line.sfxModule.empty())
    return ToolError(kExitFatal, "-messages needs -sfx: only an installer shows translations");
  Bytes file;
  if (!ReadWholeFile(line.messagesFile, &file))
    return ToolError(kExitOpen, "cannot open the messages file " + line.messagesFile);
  std::vector<MessageEntry> entries;
  std::string block, error;
  if (!ParseMessagesFile(std::string(file.begin(), file.end()), &entries, &error) ||
      !BuildMessagesBlock(entries, &block, &error))
    return ToolError(kExitFatal, line.messagesFile + ": " + error);
  const uint64 kLastMarkerOffset = 523264;
  // The block is written right after the module and so starts at module.size(): a 600,000-byte
  // module would put it beyond where the installer looks.
  if (module.size() > kLastMarkerOffset)
    return ToolError(kExitFatal, "the module is too large for a messages block: the "
                                 "installer looks for it in its first 523,264 bytes");
  const std::string marker = block.substr(0, kMessagesMarkerLength);
  // The marker is the block's first kMessagesMarkerLength bytes; a copy already inside the module
  // could be found in place of the real block.
  if (std::search(module.begin(), module.end(), marker.begin(), marker.end()) != module.end())
    return ToolError(kExitFatal, "the module holds a messages-block marker of its own");
  messagesBlock.assign(block.begin(), block.end());
  return kExitSuccess;
}

int AddCommand::AddSource(ArchiveWriter &writer, const SourceEntry &entry) {
  StoredName name;
  std::string error;
  if (!MakeStoredName(entry.storedName, &name, &error))
    return ToolError(kExitFatal, error);
  EntryInfo info;
  info.name = name.oem;
  info.nameW = name.wide;
  info.directory = entry.directory;
  info.attributes = AttributesOf(entry);
  info.times.mtime = ModificationTime(entry.info);
  // In a solid archive every entry but the first carries the solid flag.
  bool solidEntry = line.solid && !firstEntry;
  firstEntry = false;
  if (solidEntry)
    info.extraFlags |= kFileSolid;
  // A folder has no data: it gets no source and no pack settings.
  if (entry.directory)
    return writer.AddEntry(info, nullptr) ? kExitSuccess : WriterFailure(writer);

  std::FILE *file = std::fopen(entry.diskPath.c_str(), "rb");
  if (file == nullptr)
    return ToolError(kExitOpen, "cannot open " + entry.diskPath + ": " + std::strerror(errno));
  info.sizeHint = static_cast<uint64>(entry.info.st_size);
  FileSource fileSource(file);
  progress->SetFile(entry.storedName);
  ProgressSource source(fileSource, *progress);
  bool added = writer.AddEntry(info, &source, SettingsFor(solidEntry));
  // Closed whether or not the entry was added.
  std::fclose(file);
  return added ? kExitSuccess : WriterFailure(writer);
}

int AddCommand::WriteArchive(ArchiveWriter &writer) {
  // The module and then the messages block go in as prefix before the marker, so the installer
  // meets the block ahead of the archive signature.
  if (!module.empty() && !writer.WritePrefix(module))
    return WriterFailure(writer);
  if (!messagesBlock.empty() && !writer.WritePrefix(messagesBlock))
    return WriterFailure(writer);
  if (!writer.WriteMarker())
    return WriterFailure(writer);
  MainHeaderFields mainHeader;
  if (line.solid)
    mainHeader.flags |= kMainSolid;
  if (!writer.WriteMainHeader(mainHeader))
    return WriterFailure(writer);
  // The comment is never solid but uses the files' method and encoder.
  if (!comment.empty() && !writer.WriteComment(comment, commentUtf16, SettingsFor(false)))
    return WriterFailure(writer);
  for (const SourceEntry &entry : scan.entries) {
    int code = AddSource(writer, entry);
    // The first failing entry ends the write: no end block is written, and Run never commits the
    // output.
    if (code != kExitSuccess)
      return code;
  }
  return writer.WriteEndArchive() ? kExitSuccess : WriterFailure(writer);
}

int AddCommand::Run() {
  if (line.operands.size() < 2)
    return ToolError(kExitFatal, "a: give the archive and at least one file or folder");
  int code = ReadInputs();
  if (code != kExitSuccess)
    return code;

  const std::string &archivePath = line.operands[0];
  OutputFile output;
  std::string error;
  // As the help for a says, output goes under a temporary name and replaces the archive only at
  // Commit, so an early return leaves an old archive as it was.
  if (!output.Create(archivePath, &error))
    return ToolError(kExitCreate, error);

  // Neither the archive being written nor the one it replaces is packed into it.
  std::vector<FileIdentity> exclude;
  struct stat info;
  // Both the file being written and an existing archive are excluded by device and inode, so
  // naming a folder that holds them does not pack them; a failed stat adds nothing.
  if (fstat(fileno(output.Stream()), &info) == 0)
    exclude.push_back({info.st_dev, info.st_ino});
  if (stat(archivePath.c_str(), &info) == 0)
    exclude.push_back({info.st_dev, info.st_ino});
  ScanOptions options;
  options.followLinks = line.followLinks;
  options.exclusions = line.exclusions;
  for (const std::string &list : line.exclusionLists)
    if (!ReadListFile(list, &options.exclusions))
      return ToolError(kExitOpen, "cannot open the list file " + list);
  std::vector<std::string> inputs;
  for (auto operand = line.operands.begin() + 1; operand != line.operands.end(); ++operand) {
    if (operand->size() > 1 && (*operand)[0] == '@') {
      if (!ReadListFile(operand->substr(1), &inputs))
        return ToolError(kExitOpen, "cannot open the list file " + operand->substr(1));
    } else {
      inputs.push_back(*operand);
    }
  }
  // Reachable only when every operand is a list file without a non-empty line.
  if (inputs.empty())
    return ToolError(kExitFatal, "a: the list files name no file or folder");
  if (!ScanSources(inputs, exclude, options, &scan, &error))
    return ToolError(scan.failureCode, error);
  code = CheckNames();
  if (code != kExitSuccess)
    return code;
  for (const std::string &warning : scan.warnings)
    ToolWarning(warning);
  uint64 total = 0;
  for (const SourceEntry &entry : scan.entries)
    total += entry.directory ? 0 : static_cast<uint64>(entry.info.st_size);
  progress = std::make_unique<ProgressLine>(ProgressLine::Wanted(line.noProgress), total);

  // Filters are on from -m2 unless -nofilters is given, so -m1 never filters.
  if (line.level > 0)
    encoder = std::make_unique<LzEncoder>(line.level, !line.noFilters && line.level >= 2);
  FileSink sink(output.Stream());
  ArchiveWriter writer(sink);
  code = WriteArchive(writer);
  // Cleared whether or not writing succeeded, so the progress line does not stay on the terminal.
  progress->Clear();
  if (code != kExitSuccess)
    return code;
  // Counted from writer.ArchiveStart(), the offset the summary then reports as the module part.
  uint64 archiveSize = sink.Position() - writer.ArchiveStart();
  if (!output.Commit(&error))
    return ToolError(kExitWrite, error);
  PrintSummary(archiveSize, writer.ArchiveStart());
  // Warnings from the scan or from CheckNames give exit code 1 although the archive is complete.
  return scan.warnings.empty() ? kExitSuccess : kExitWarning;
}

}  // namespace

int RunAdd(const CommandLine &line) { return AddCommand(line).Run(); }
