// zoxpak l: lists the entries of an archive or an installer through the program's
// own archive reader, so that the list shows what the installer will see.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "platform/charset.h"
#include "pack/module_version.h"
#include "pack/unicode_name_encoder.h"
#include "platform/crc32.h"
#include "platform/strings.h"
#include "run/error_handler.h"
#include "tools/zoxpak/commands.h"
#include "ui/text.h"

namespace {

// Control characters (which a hostile archive could use to drive the terminal)
// become '?', lone surrogates U+FFFD; line feeds stay when keepLines is set.
void MakePrintable(std::u16string &wide, bool keepLines) {
  for (size_t i = 0; i < wide.size(); i++) {
    char16_t unit = wide[i];
    bool pairStart = unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size() &&
                     wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000;
    if (pairStart)
      i++;
    else if (unit >= 0xD800 && unit < 0xE000)
      wide[i] = 0xFFFD;
    else if (keepLines && unit == '\n')
      continue;
    else if (unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0))
      wide[i] = '?';
  }
}

std::u16string AnsiToWide(const char *ansi, size_t length) {
  std::vector<wchar> units(length + 1);
  if (!CharToWide(ansi, units.data(), units.size()))
    units[0] = 0;
  std::u16string wide;
  for (const wchar *p = units.data(); *p != 0; p++)
    wide.push_back(*p);
  return wide;
}

// UTF-16 to UTF-8 for the terminal.
std::string PrintableName(const FileHeader &head) {
  std::u16string wide;
  if (head.fileNameW[0] != 0) {
    for (const wchar *p = head.fileNameW; *p != 0; p++)
      wide.push_back(*p);
  } else {
    char ansi[1024];
    OemToAnsi(head.fileName, ansi);
    wide = AnsiToWide(ansi, StrLen(ansi));
  }
  MakePrintable(wide, false);
  return WideToUtf8(wide);
}

// The comment as the installer reads it (up to its first NUL, which ends the
// script), each line indented by two spaces.
void PrintComment(Archive &archive) {
  Array<byte> text;
  if (!archive.GetComment(&text)) {
    std::printf("Has a comment, which cannot be read\n");
    return;
  }
  std::string ansi(reinterpret_cast<const char *>(text.buffer), text.size);
  ansi = ansi.substr(0, ansi.find('\0'));
  std::string lines;
  for (size_t i = 0; i < ansi.size(); i++) {
    if (ansi[i] == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n')
      continue;
    lines.push_back(ansi[i] == '\r' ? '\n' : ansi[i]);
  }
  std::u16string wide = AnsiToWide(lines.c_str(), lines.size());
  MakePrintable(wide, true);
  std::string printable = WideToUtf8(wide);
  std::printf("Has a comment:\n");
  size_t start = 0;
  while (start < printable.size()) {
    size_t end = printable.find('\n', start);
    if (end == std::string::npos)
      end = printable.size();
    std::printf("  %s\n", printable.substr(start, end - start).c_str());
    start = end + 1;
  }
}

// D R H S A, a '.' for each attribute not set.
std::string AttributeText(uint32 attributes) {
  std::string text = ".....";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) text[0] = 'D';
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) text[1] = 'R';
  if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0) text[2] = 'H';
  if ((attributes & FILE_ATTRIBUTE_SYSTEM) != 0) text[3] = 'S';
  if ((attributes & FILE_ATTRIBUTE_ARCHIVE) != 0) text[4] = 'A';
  return text;
}

// The technical columns of l -v: method (m0 stored .. m5 best), the version
// needed to extract, the CRC-32, and marks: S solid (continues the entry before),
// E encrypted, < continued from the volume before, > continued in the next.
std::string DetailColumns(const FileHeader &head) {
  char text[64];
  std::string marks;
  marks += (head.flags & kFileSolid) != 0 ? 'S' : '.';
  marks += (head.flags & kFileEncrypted) != 0 ? 'E' : '.';
  marks += (head.flags & kFileSplitBefore) != 0 ? '<' : '.';
  marks += (head.flags & kFileSplitAfter) != 0 ? '>' : '.';
  int method = head.method - 0x30;
  std::string methodText = method >= 0 && method <= 5 ? std::to_string(method) : "?";
  std::snprintf(text, sizeof(text), "m%-2s %2u.%u  %08X  %s", methodText.c_str(), head.unpVer / 10u,
                head.unpVer % 10u, head.fileCrc, marks.c_str());
  return text;
}

void PrintEntry(const FileHeader &head, bool verbose) {
  const TimeStamp &t = head.mtime;
  std::printf("%12" PRIu64 " %12" PRIu64 "  %04u-%02u-%02u %02u:%02u:%02u  %s  %04X  ",
              static_cast<uint64_t>(head.fullUnpSize), static_cast<uint64_t>(head.fullPackSize), t.year, t.month,
              t.day, t.hour, t.minute, t.second, AttributeText(head.fileAttr).c_str(), head.flags);
  if (verbose)
    std::printf("%s  ", DetailColumns(head).c_str());
  std::printf("%s\n", PrintableName(head).c_str());
}

// The module in front of an installer's archive, as its version resource names it.
void PrintModule(const std::string &name, uint32 size) {
  std::vector<uint8_t> module(size);
  std::FILE *file = std::fopen(name.c_str(), "rb");
  bool read = file != nullptr && std::fread(module.data(), 1, size, file) == size;
  if (file != nullptr)
    std::fclose(file);
  std::printf("Module: %s\n", read ? DescribeModule(ReadModuleVersion(module)).c_str() : "cannot be read");
}

}  // namespace

int RunList(const CommandLine &line) {
  if (line.operands.size() != 1)
    return ToolError(kExitFatal, "l: give one archive");
  const std::string &name = line.operands[0];
  InitCrc32Table();
  Archive archive;
  if (!archive.OpenOrReport(name.c_str(), nullptr))
    return kExitOpen;
  if (!archive.IsArchive(false)) {
    int code = errorHandler.exitCode != kExitSuccess ? errorHandler.exitCode : kExitFatal;
    return ToolError(code, name + ": " + LoadText(IDS_UNKNOWN_FORMAT));
  }

  std::printf("Archive %s\n", name.c_str());
  if (archive.sfxSize != 0) {
    std::printf("Installer: the archive starts at offset %u\n", archive.sfxSize);
    if (line.verbose)
      PrintModule(name, archive.sfxSize);
  }
  if (archive.solid)
    std::printf("Solid archive\n");
  if (archive.hasComment)
    PrintComment(archive);
  std::printf("%12s %12s  %-19s  %-5s  %-4s  %s%s\n", "Size", "Packed", "Modified", "Attr", "Flag",
              line.verbose ? "Meth Ver  CRC       Mark  " : "", "Name");

  uint64_t files = 0, folders = 0, totalSize = 0, totalPacked = 0;
  while (archive.ReadHeader() != 0 && archive.curHeaderType != kEndArcHead) {
    if (archive.curHeaderType == kFileHead) {
      archive.ConvertHostAttributes();
      PrintEntry(archive.fileHead, line.verbose);
      std::fflush(stdout);
      if (archive.IsDirectory()) {
        folders++;
      } else {
        files++;
        totalSize += archive.fileHead.fullUnpSize;
      }
      totalPacked += archive.fileHead.fullPackSize;
    }
    archive.SeekToNext();
  }
  std::printf("%12" PRIu64 " %12" PRIu64 "  %" PRIu64 " files, %" PRIu64 " folders\n", totalSize, totalPacked,
              files, folders);
  std::fflush(stdout);
  return errorHandler.exitCode;
}
