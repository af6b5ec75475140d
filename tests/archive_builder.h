// Test fixtures made of archives: the packer's writer in memory, block helpers for
// odd archives, temporary files, and a clean run state for the reader.
//
//   Bytes arc = Cat({MarkerBlock(), MainBlock(), FileBlock(Stored("a.txt", "hi")), EndBlock()});
//   TempFile file(arc);
//   Archive archive;  archive.Open(file.Path().c_str());  archive.IsArchive(false);
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "pack/archive_writer.h"
#include "platform/crc32.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "ui/headless/headless_ui.h"

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline Bytes ToBytes(const std::string &text) { return Bytes(text.begin(), text.end()); }

// n filler bytes that hold no 'Z', so no signature can appear in them.
inline Bytes Filler(size_t n) {
  Bytes out(n);
  for (size_t i = 0; i < n; i++)
    out[i] = static_cast<uint8_t>('a' + i % 25);
  return out;
}

inline Bytes MainBlock(uint16 flags = 0) {
  MainHeaderFields fields;
  fields.flags = flags;
  return EncodeMainHeader(fields);
}

inline Bytes EndBlock() { return EncodeEndArcHeader({}); }

// The header fields of a stored file with these contents (CRC and sizes set).
inline FileHeaderFields Stored(const std::string &name, const std::string &data = "") {
  FileHeaderFields f;
  f.nameField = ToBytes(name);
  f.packSize = data.size();
  f.unpSize = data.size();
  f.fileCrc = Crc32Of(data.data(), data.size());
  f.fileTime = (44u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (30u << 5) | 10;  // 2024-06-15 12:30:20
  f.fileAttr = FILE_ATTRIBUTE_ARCHIVE;
  return f;
}

// A file block: the header, then data (the packed data the header announces).
inline Bytes FileBlock(const FileHeaderFields &f, const std::string &data = "",
                       const HeaderOverrides &overrides = {}) {
  return Cat({EncodeFileHeader(f, overrides), ToBytes(data)});
}

inline Bytes SubBlock(const std::string &name, const std::string &data, const Bytes &subData = {},
                      const HeaderOverrides &overrides = {}) {
  FileHeaderFields f = Stored(name, data);
  f.type = kSubHead;
  f.fileAttr = 0;
  f.subData = subData;
  return FileBlock(f, data, overrides);
}

// A plain archive: marker, main header, the blocks given, nothing else.
inline Bytes PlainArchive(std::initializer_list<Bytes> blocks) {
  Bytes out = Cat({MarkerBlock(), MainBlock()});
  for (const Bytes &block : blocks)
    out.insert(out.end(), block.begin(), block.end());
  return out;
}

// A file in the test's temporary folder, removed at the end of its scope.
class TempFile {
 public:
  explicit TempFile(const Bytes &contents, const std::string &suffix = "") {
    std::string pattern = ::testing::TempDir() + "zoxtestXXXXXX" + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
    EXPECT_GE(fd, 0);
    path = name.data();
    size_t done = 0;
    while (fd >= 0 && done < contents.size()) {
      ssize_t n = write(fd, contents.data() + done, contents.size() - done);
      if (n <= 0)
        break;
      done += static_cast<size_t>(n);
    }
    EXPECT_EQ(done, contents.size());
    if (fd >= 0)
      close(fd);
  }
  ~TempFile() { unlink(path.c_str()); }
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;

  const std::string &Path() const { return path; }

 private:
  std::string path;
};

// Exit code, log and cancel state back to the start of a run; the log is kept
// quiet (read it with HeadlessLogText).
inline void ResetRunState() {
  ResetErrors();
  memset(&installerState, 0, sizeof(installerState));
  ResetHeadlessUi();
  headlessUi.quietLog = true;
  InitCrc32Table();
}
