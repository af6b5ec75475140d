// TempMode: the installation goes into a new folder under the temporary path, which is
// deleted at the end of the run.
//
// The folder is made by us, new, before anything is extracted: a name that exists
// already (a file, a folder, another user's trap) is never reused, and only the exact
// folder made here is ever deleted. Its name is kept in this file for the whole run.
#include "platform/file_system.h"
#include "platform/format.h"
#include "platform/path_names.h"
#include "platform/strings.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "script/installer_actions.h"
#include "script/script_parser.h"
#include "script/script_system.h"
#include "ui/script_window.h"

namespace {

// The folder made by CreateTempFolder; empty before, and again after its removal.
char tempFolder[kNameBufferSize];

// Names tried before giving up: each refused name exists already.
constexpr int kMaxTempFolderNumber = 10000;

// The question and title of a TempMode value: "question@title" when the value has no
// ',', else parameter 1 and parameter 2 (as split from the value).
void SplitQuestion(char *value, const char *param1, const char *param2, char *question,
                   char *title) {
  title[0] = 0;
  if (StrChr(value, ',') == nullptr) {
    char *at = StrChrDbcs(value, '@');
    if (at != nullptr) {
      StrCpy(title, at + 1);
      *at = 0;
    }
  }
  if (title[0] == 0) {
    StrCpy(question, param1);
    StrCpy(title, param2);
  } else {
    StrCpy(question, value);
  }
  UnescapeText(question);
}

void CancelTempMode(HWND dialog) {
  installerState.tempModeDeclined = true;
  installerState.cancelState = 1;
  EndDialogWith(dialog, 1);
}

}  // namespace

bool CreateTempFolder(char *folder) {
  if (tempFolder[0] != 0) {
    StrCpy(folder, tempFolder);
    return true;
  }
  char base[kNameBufferSize];
  if (!script_system::GetTempFolder(base, sizeof(base)) || base[0] == 0 ||
      !AddEndSlash(base, sizeof(base)))
    return false;
  for (int n = 0; n < kMaxTempFolderNumber; n++) {
    char candidate[kNameBufferSize];
    // Room for the number: a name that would be cut is never made.
    if (StrLen(base) + 6 + 11 >= sizeof(candidate)) return false;
    FormatText(candidate, sizeof(candidate), "%s%s%d", base, "ZoxSFX", n);
    MakeDirResult made = MakeDir(candidate, nullptr, 0);
    if (made == MakeDirResult::kCreated) {
      StrCpy(tempFolder, candidate);
      StrCpy(folder, candidate);
      removeTempFolderHook = RemoveTempFolder;
      return true;
    }
    // Only a name taken by something else is passed over; any other failure would
    // repeat for every number.
    if (made != MakeDirResult::kFailed || !FileExist(candidate, nullptr)) return false;
  }
  return false;
}

const char *TempFolderPath() { return tempFolder; }

// A temporary folder that cannot be made ends the run like a declined question:
// installing into the ordinary destination instead, and then deleting nothing of it,
// is not what a TempMode script asked for.
void TempModeAction(HWND dialog, char *value, const char *param1, const char *param2) {
  if (value[0] != 0 && !installerState.silentFromCommandLine) {
    char question[kScriptLineSize];
    char title[kScriptLineSize];
    SplitQuestion(value, param1, param2, question, title);
    if (!AskYesNo(dialog, question, title)) {
      CancelTempMode(dialog);
      return;
    }
  }
  char folder[kNameBufferSize];
  if (!CreateTempFolder(folder)) {
    CancelTempMode(dialog);
    return;
  }
  SetDestinationText(dialog, folder);
}

void RemoveTempFolder() {
  if (installerState.tempModeDeclined || tempFolder[0] == 0) return;
  // Step out of the folder first: a folder that is some process's current directory
  // cannot be removed.
  char parent[kNameBufferSize];
  StrCpy(parent, tempFolder);
  RemoveNameFromPath(parent);
  (void)script_system::SetCurrentFolder(parent);
  if (script_system::DeleteTree(tempFolder, nullptr)) tempFolder[0] = 0;
}
