// The rules around the prompts, the same in every user interface: the password is
// asked once per run, the answers "to all" hold for the rest of the run, Rename asks
// for the name and a cancelled rename asks the question again.
#include "ui/prompts.h"

#include "platform/file_system.h"
#include "platform/strings.h"
#include "run/installer_state.h"
#include "ui/prompt_backend.h"

bool AskPassword(const char *fileName, char *password) {
  char *kept = installerState.password;
  if (kept[0] == 0 && ShowPasswordPrompt(fileName, kept) == kPromptCancel) {
    password[0] = 0;
    installerState.cancelState = 1;
    return false;
  }
  // A prompt that could not be shown leaves the kept password empty: as if OK had
  // been pressed with an empty field.
  StrCpy(password, kept);
  return password[0] != 0;
}

int AskNextVolume(char *volumeName) {
  return ShowNextVolumePrompt(volumeName) == kPromptOk ? kPromptOk : kPromptCancel;
}

namespace {

// The question itself, or its answer when one of the answers "to all" was given.
int ReplaceResultFor(const char *fileName, uint64 newSize, uint32 newDosTime) {
  if (installerState.overwriteAll)
    return kReplaceResultYes;
  if (installerState.skipAll)
    return kReplaceResultNo;
  return ShowReplacePrompt(fileName, newSize, newDosTime);
}

// Yes: a read-only file must not stop the replacement.
void ReplaceExisting(char *answer, const char *fileName) {
  SetFileAttr(fileName, nullptr, 0);
  *answer = kReplaceYes;
}

}  // namespace

void AskReplace(char *answer, char *fileName, uint64 newSize, uint32 newDosTime) {
  for (;;) {
    switch (ReplaceResultFor(fileName, newSize, newDosTime)) {
      case kReplaceResultYes:
        ReplaceExisting(answer, fileName);
        return;
      case kReplaceResultYesToAll:
        installerState.overwriteAll = true;
        ReplaceExisting(answer, fileName);
        return;
      case kReplaceResultNo:
        *answer = kReplaceNo;
        return;
      case kReplaceResultNoToAll:
        installerState.skipAll = true;
        *answer = kReplaceNo;
        return;
      case kReplaceResultRename:
        if (ShowRenamePrompt(fileName) == kPromptOk) {
          *answer = kReplaceRename;
          return;
        }
        break;  // the rename was cancelled: ask again
      case kReplaceResultCancel:
        installerState.cancelState = 1;
        *answer = kReplaceCancel;
        return;
      default:
        return;  // no prompt: the answer stays as it was
    }
  }
}
