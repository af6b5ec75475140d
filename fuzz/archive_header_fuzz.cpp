// Fuzz target: the archive reader (archive/archive.h) on any file. IsArchive finds
// the signature and reads the main header; then the walk reads every block header
// with ReadHeader and SeekToNext. Promises checked: no read outside the header
// bytes (the sanitizers), names always terminated inside their buffers, after each
// header the position just behind the bytes read and the next block after the
// current one, and the walk never stuck on one position.
//
// Input: the whole file (an archive, an installer, or anything).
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

[[noreturn]] void Fail(const char *why) {
  std::fprintf(stderr, "archive_header_fuzz: %s\n", why);
  std::abort();
}

// The reader works on a File, so every input goes to one scratch file of the process.
const std::string &ScratchPath() {
  static const std::string path = [] {
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/archive_header_fuzz." + std::to_string(getpid());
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

template <class C>
void CheckTerminated(const C *text, size_t size, const char *why) {
  for (size_t i = 0; i < size; i++)
    if (text[i] == 0)
      return;
  Fail(why);
}

void CheckHeader(Archive &archive, size_t size) {
  if (archive.nextBlockPos <= archive.curBlockPos)
    Fail("next block not after the current one");
  if (archive.Tell() != archive.curBlockPos + static_cast<int64>(size))
    Fail("position not behind the header bytes read");
  for (FileHeader *head : {&archive.fileHead, &archive.subHead}) {
    CheckTerminated(head->fileName, sizeof(head->fileName), "fileName not terminated");
    CheckTerminated(head->fileNameW, sizeof(head->fileNameW) / sizeof(head->fileNameW[0]),
                    "fileNameW not terminated");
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
      for (int i = 0; i < 10000; i++) {
        int64 before = archive.Tell();
        size_t read = archive.ReadHeader();
        if (read == 0)
          break;
        CheckHeader(archive, read);
        archive.SeekToNext();
        if (archive.Tell() <= before)
          Fail("the walk did not move forward");
      }
    }
  }
  unlink(ScratchPath().c_str());
  return 0;
}
