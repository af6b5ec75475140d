// Test fixtures of the extraction tests, shared by the host tests and the Win32 tests
// run under Wine: archives made by the packer's writer (sound ones, and odd ones with
// a header field spoilt on purpose), a folder of its own for each test that becomes
// the current folder, and a fresh run state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "extract/extractor.h"
#include "pack/archive_writer.h"
#include "platform/crc32.h"
#include "platform/file.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "ui/headless/headless_ui.h"
#include "ui/headless/prompt_policy.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace extract_test {

namespace fs = std::filesystem;

// A DOS date and time: 2021-06-15 12:34:56.
constexpr uint32 kEntryTime = (41u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (34u << 5) | 28u;

inline Bytes Pattern(size_t n, unsigned seed = 1) {
  Bytes data(n);
  uint32 x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; i++) {
    x = x * 1103515245u + 12345u;
    data[i] = static_cast<uint8_t>(x >> 16);
  }
  return data;
}

inline Bytes Text(const std::string &text) { return Bytes(text.begin(), text.end()); }

// An archive built entry by entry with the packer's writer.
class FixtureArchive {
 public:
  explicit FixtureArchive(uint16 mainFlags = 0, const Bytes &prefix = {}) {
    if (!prefix.empty()) {
      EXPECT_TRUE(writer.WritePrefix(prefix));
    }
    EXPECT_TRUE(writer.WriteMarker()) << writer.Error();
    MainHeaderFields main;
    main.flags = mainFlags;
    EXPECT_TRUE(writer.WriteMainHeader(main));
  }

  static EntryInfo Info(const std::string &name, uint32 attributes = FILE_ATTRIBUTE_ARCHIVE,
                        uint16 extraFlags = 0) {
    EntryInfo info;
    info.name = name;
    info.attributes = attributes;
    info.extraFlags = extraFlags;
    info.times.mtime.dosTime = kEntryTime;
    return info;
  }

  void AddFile(const EntryInfo &info, const Bytes &data) {
    EXPECT_TRUE(writer.AddEntry(info, data)) << writer.Error();
  }
  void AddFile(const std::string &name, const Bytes &data, uint32 attributes = FILE_ATTRIBUTE_ARCHIVE,
               uint16 extraFlags = 0) {
    AddFile(Info(name, attributes, extraFlags), data);
  }
  void AddDir(const std::string &name, uint32 attributes = FILE_ATTRIBUTE_DIRECTORY) {
    EntryInfo info = Info(name, attributes);
    info.directory = true;
    EXPECT_TRUE(writer.AddEntry(info, nullptr)) << writer.Error();
  }

  // The sound header of a stored file, for a test to spoil before AddRaw.
  static FileHeaderFields StoredHeader(const std::string &name, const Bytes &data,
                                       uint32 attributes = FILE_ATTRIBUTE_ARCHIVE) {
    PackedEntry packed;
    packed.unpSize = data.size();
    packed.packSize = data.size();
    packed.crc = Crc32Of(data.data(), data.size());
    return MakeEntryHeader(Info(name, attributes), packed);
  }
  // A header written as given, followed by data.
  void AddRaw(const FileHeaderFields &fields, const Bytes &data) {
    EXPECT_TRUE(writer.WriteRaw(EncodeFileHeader(fields)));
    EXPECT_TRUE(writer.WriteRaw(data));
  }
  void AddBlock(uint32 type, uint16 flags = 0) { EXPECT_TRUE(writer.WriteGenericBlock(type, flags, {})); }
  void AddSubBlock(const std::string &name, const Bytes &data) {
    SubBlockInfo info;
    info.name = name;
    info.data = data;
    EXPECT_TRUE(writer.WriteSubBlock(info));
  }
  void End(const EndArcFields &fields = {}) { EXPECT_TRUE(writer.WriteEndArchive(fields)); }

  void Save(const fs::path &path) const {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(sink.bytes.data()), static_cast<std::streamsize>(sink.bytes.size()));
  }
  const Bytes &Data() const { return sink.bytes; }

 private:
  MemorySink sink;
  ArchiveWriter writer{sink};
};

inline Bytes ReadBytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path &path, const Bytes &data) {
  if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline bool IsReadOnly(const fs::path &path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
}

inline void MakeReadOnly(const fs::path &path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// Every file below root, as paths relative to it with '/' between folders (folders end
// in '/').
inline std::vector<std::string> ListTree(const fs::path &root) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::string name = fs::relative(it->path(), root).generic_string();
    if (it->is_directory()) name += "/";
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test works in a folder of its own: root holds the archive and, below it, the
// destination dest, which is the current folder while the driver runs. The name of
// the folder depends on the test only on Windows, where a death test's child process
// runs the test again from its start and must find the same folder.
class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("zox-extract-") + test->test_suite_name() + "-" + test->name();
    for (char &c : name)
      if (c == '/') c = '-';
#ifndef _WIN32
    name += "-" + std::to_string(getpid());
#endif
    savedFolder = fs::current_path();
    root = fs::temp_directory_path() / name;
    RemoveTree(root);
    dest = root / "dest";
    fs::create_directories(dest);
    archivePath = root / "test.zox";
    ResetRunState();
  }

  void TearDown() override {
    EXPECT_TRUE(File::CloseAll()) << "a File was left open";
    fs::current_path(savedFolder);
    RemoveTree(root);
  }

  static void ResetRunState() {
    ResetErrors();
    memset(&installerState, 0, sizeof(installerState));
    ResetHeadlessUi();
    ResetHeadlessPrompts();
    headlessUi.quietLog = true;
  }

  // Read-only files are made writable first: Windows refuses to delete them.
  static void RemoveTree(const fs::path &path) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(path, error); it != fs::recursive_directory_iterator();
         it.increment(error))
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, error);
    fs::remove_all(path, error);
  }

  // Saves the archive at archivePath and runs the driver on it in dest. Returns the
  // exit code the run would end with (raised to 255 for a cancelled run, as at the end
  // of the installer's run). dest stays the current folder.
  int Extract(const FixtureArchive &archive, ExtractMode mode = ExtractMode::kExtract) {
    archive.Save(archivePath);
    return ExtractSaved(mode);
  }
  int ExtractSaved(ExtractMode mode = ExtractMode::kExtract) {
    fs::current_path(dest);
    std::string name = archivePath.string();
    StartExtraction(name.c_str(), mode);
    if (errorHandler.exitCode == kExitSuccess && installerState.cancelState != 0) return kExitUserBreak;
    return errorHandler.exitCode;
  }

  std::string Log() const { return HeadlessLogText(); }

 public:
  // For death tests, whose statement may end the process: saves the archive and runs
  // the driver in dest, with the log on standard error for the test to match.
  void SaveAndStart(const FixtureArchive &archive) {
    headlessUi.quietLog = false;
    archive.Save(archivePath);
    fs::current_path(dest);
    std::string name = archivePath.string();
    StartExtraction(name.c_str());
  }

 protected:
  fs::path Out(const std::string &relative) const { return dest / fs::path(relative); }

  fs::path savedFolder;
  fs::path root;
  fs::path dest;
  fs::path archivePath;
};

}  // namespace extract_test
