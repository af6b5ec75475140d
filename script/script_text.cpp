// The script itself: the archive comment of the program's own file, kept as one
// NUL-terminated heap text for the whole run.
#include "archive/archive.h"
#include "platform/crc32.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "script/script_parser.h"

void SetScriptText(const char *text, size_t length) {
  FreeScript();
  // Zero length keeps no script, and a length beyond the int range of scriptLength is refused;
  // either way the earlier script is already freed.
  if (length == 0 || length > 0x7FFFFFFF) return;
  installerState.scriptLength = static_cast<int>(length);
  char *copy = static_cast<char *>(Alloc(length + 1));
  if (copy == nullptr) return;
  MemCpy(copy, text, length);
  // The added terminator lets the line reader stop at the end; a NUL inside the comment ends the
  // script earlier.
  copy[length] = 0;
  installerState.scriptText = copy;
}

void FreeScript() {
  Free(installerState.scriptText);
  installerState.scriptText = nullptr;
  installerState.scriptLength = 0;
}

void ReadScriptFromArchive(const char *modulePath) {
  ResetErrors();
  InitCrc32Table();
  Archive *archive = new Archive();
  if (archive == nullptr) return;
  if (archive->OpenAndCheck(modulePath, nullptr)) {
    Array<byte> comment;
    if (archive->GetComment(&comment))
      SetScriptText(reinterpret_cast<const char *>(comment.buffer), comment.size);
    // Closed only when OpenAndCheck succeeded; the archive object itself is deleted in every case.
    archive->Close();
  }
  delete archive;
}
