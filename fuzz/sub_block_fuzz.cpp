// Fuzz target: the archive comment and sub-block data (archive/archive.h: GetComment,
// SearchSubBlock, ReadSubData) on any file. Promises checked: GetComment is true
// exactly when its text is not empty and leaves the file position where it was; the
// data of a sub-block read into memory is never larger than its header's unpacked
// size, and is empty after a failure; the search always moves forward. The
// sanitizers catch reads and writes outside buffers, and allocations far beyond the
// input (a size claimed by a header) show up as memory the fuzzer reports.
//
// Input: the whole file (an archive, an installer, or anything). Every sub-block is
// unpacked into memory, the first few compressed ones too, each with a decoder of its
// own.
#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/archive.h"
#include "platform/crc32.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "ui/headless/headless_ui.h"

namespace {

// Each compressed sub-block makes and clears a 4 MB window: a few per input keep the
// fuzzer fast.
const int kMaxSubBlocks = 8;

[[noreturn]] void Fail(const char *why) {
  std::fprintf(stderr, "sub_block_fuzz: %s\n", why);
  std::abort();
}

const std::string &ScratchPath() {
  static const std::string path = [] {
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/sub_block_fuzz." + std::to_string(getpid());
  }();
  return path;
}

bool WriteScratch(const uint8_t *data, size_t size) {
  std::FILE *file = std::fopen(ScratchPath().c_str(), "wb");
  if (file == nullptr)
    return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

void CheckComment(Archive &archive) {
  int64 before = archive.Tell();
  Array<byte> text;
  bool found = archive.GetComment(&text);
  if (found != (text.size != 0))
    Fail("GetComment's result does not match its text");
  if (archive.Tell() != before)
    Fail("GetComment moved the file position");
}

void ReadEverySubBlock(Archive &archive) {
  int64 previous = -1;
  for (int i = 0; i < kMaxSubBlocks && archive.SearchBlock(kSubHead) != 0; i++) {
    if (archive.curBlockPos <= previous)
      Fail("the walk did not move forward");
    previous = archive.curBlockPos;
    Array<byte> data;
    bool read = archive.ReadSubData(&data, nullptr);
    if (data.size > archive.subHead.unpSize)
      Fail("more data than the header's unpacked size");
    if (!read && data.size != 0)
      Fail("data left after a failed read");
    archive.SeekToNext();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ResetErrors();
  installerState.cancelState = 0;
  headlessUi.quietLog = true;
  ClearHeadlessLog();
  InitCrc32Table();
  if (!WriteScratch(data, size))
    Fail("cannot write the scratch file");
  {
    Archive archive;
    if (archive.Open(ScratchPath().c_str()) && archive.IsArchive(true)) {
      CheckComment(archive);
      ReadEverySubBlock(archive);
    }
  }
  unlink(ScratchPath().c_str());
  return 0;
}
