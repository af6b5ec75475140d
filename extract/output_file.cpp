// CreateOutputFile: the overwrite policy around the creation of an output file.
#include "extract/output_file.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path_names.h"
#include "platform/strings.h"
#include "run/error_handler.h"
#include "ui/prompts.h"

namespace {

// The name typed in the rename prompt: without a folder part it replaces only the
// name part of the output name, which keeps its folder; with one it replaces the
// whole name (relative names stay relative to the destination). A result that would
// not fit in the 1024-byte buffer leaves the name as it was.
void TakeNewName(char *name, const char *typed) {
  if (PointToName(typed) == typed) {
    char *namePart = PointToName(name);
    size_t folderLength = static_cast<size_t>(namePart - name);
    if (folderLength + StrLen(typed) >= kPromptNameSize) return;
    StrCpy(namePart, typed);
  } else {
    StrCpy(name, typed);
  }
}

}  // namespace

bool CreateOutputFile(File *file, char *name, wchar *nameW, bool *declined, uint64 size,
                      uint32 dosTime) {
  *declined = false;
  bool aliasTried = false;
  while (FileExist(name, nameW)) {
    if (!aliasTried) {
      aliasTried = true;
      if (FreeShortNameAlias(name, nameW)) continue;
    }
    char buffer[kPromptNameSize];
    StrNCpy(buffer, name, sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = 0;
    // A prompt that cannot be shown leaves the answer alone: then the existing file
    // is kept, rather than asking again without end.
    char answer = kReplaceNo;
    AskReplace(&answer, buffer, size, dosTime);
    if (answer == kReplaceYes) break;
    if (answer == kReplaceRename) {
      TakeNewName(name, buffer);
      nameW[0] = 0;
      continue;
    }
    if (answer == kReplaceCancel) FatalExit(kExitUserBreak);
    *declined = true;
    return false;
  }
  if (file != nullptr && file->Create(name, nameW)) return true;
  ClearFileAttr(name, nameW);
  CreatePath(name, nameW, true);
  if (file != nullptr) return file->Create(name, nameW);
  return DelFile(name, nameW);
}
