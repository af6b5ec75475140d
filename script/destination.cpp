// Path and SavePath: the default destination a script names, and the destination the
// user chose last time, remembered in the registry under a name made from the
// script's destination.
#include "platform/charset.h"
#include "platform/path_names.h"
#include "platform/strings.h"
#include "run/installer_state.h"
#include "script/installer_actions.h"
#include "script/script_system.h"
#include "ui/script_window.h"

namespace {

// Appends src to dest (size bytes), cutting what does not fit; always terminated.
void AppendCut(char *dest, size_t size, const char *src) {
  size_t length = StrLen(dest);
  while (*src != 0 && length + 1 < size) dest[length++] = *src++;
  dest[length] = 0;
}

}  // namespace

void ComputeDestination(const char *value, char *destination) {
  const char *rest = value[0] == '"' ? value + 1 : value;
  destination[0] = 0;
  if (rest[0] == '.' && rest[1] == '\\') {
    rest += 2;
  } else if (rest[0] == '\\' || (rest[0] != 0 && rest[1] == ':')) {
    // An absolute path: taken as it is.
  } else if (script_system::ReadProgramFilesFolder(destination, kNameBufferSize) &&
             destination[0] != 0) {
    AddEndSlash(destination, kNameBufferSize);
  } else {
    destination[0] = 0;
  }
  AppendCut(destination, kNameBufferSize, rest);
  size_t length = StrLen(destination);
  if (length > 0 && destination[length - 1] == '"') destination[length - 1] = 0;
}

void PathAction(HWND dialog, const char *value) {
  char destination[kNameBufferSize];
  ComputeDestination(value, destination);
  StrCpy(installerState.scriptDestination, destination);
  LoadSavedDestination(destination);
  SetDestinationText(dialog, destination);
  AddDestinationChoice(dialog, installerState.scriptDestination);
  if (StrCmp(destination, installerState.scriptDestination) != 0)
    AddDestinationChoice(dialog, destination);
}

// Steps by characters, so that a trail byte equal to '\' stays as it is.
void SavedPathValueName(const char *destination, char *valueName) {
  size_t i = 0;
  while (destination[i] != 0 && i + 1 < kNameBufferSize) {
    byte c = static_cast<byte>(destination[i]);
    if (IsLeadByte(c) && destination[i + 1] != 0 && i + 2 < kNameBufferSize) {
      valueName[i] = destination[i];
      valueName[i + 1] = destination[i + 1];
      i += 2;
      continue;
    }
    valueName[i] = c == ':' || c == '\\' || c == '/' ? '%' : destination[i];
    i++;
  }
  valueName[i] = 0;
}

void LoadSavedDestination(char *destination) {
  if (!installerState.savePathEnabled) return;
  char valueName[kNameBufferSize];
  SavedPathValueName(destination, valueName);
  char saved[kNameBufferSize];
  if (script_system::ReadSavedDestination(valueName, saved, sizeof(saved)))
    StrCpy(destination, saved);
}

void SaveDestination(const char *chosen) {
  if (!installerState.savePathEnabled || installerState.scriptDestination[0] == 0) return;
  char valueName[kNameBufferSize];
  SavedPathValueName(installerState.scriptDestination, valueName);
  (void)script_system::WriteSavedDestination(valueName, chosen);
}
