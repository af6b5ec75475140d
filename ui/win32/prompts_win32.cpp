// Win32 backend of the prompts: the dialogs, owned by the start dialog. Before the
// start dialog exists (dialogWindow null) no window owns them.
#include "ui/prompt_backend.h"

#include "run/installer_state.h"
#include "ui/win32/prompt_dialogs.h"

int ShowPasswordPrompt(const char *fileName, char *password) {
  return static_cast<int>(RunPasswordDialog(installerState.dialogWindow, fileName, password));
}

int ShowNextVolumePrompt(char *volumeName) {
  return static_cast<int>(RunNextVolumeDialog(installerState.dialogWindow, volumeName));
}

int ShowReplacePrompt(const char *fileName, uint64 newSize, uint32 newDosTime) {
  return static_cast<int>(
      RunReplaceDialog(installerState.dialogWindow, fileName, newSize, newDosTime));
}

int ShowRenamePrompt(char *fileName) {
  return static_cast<int>(RunRenameDialog(installerState.dialogWindow, fileName));
}
