// What each user interface supplies to the prompts of ui/prompts.h: one prompt shown
// once, and its result as the dialog ends. The rules around them (the password asked
// once per run, Yes to All, Rename, Cancel) are shared in ui/prompts.cpp.
//
// Win32: ui/win32/prompts_win32.cpp (the dialogs, owned by the start dialog).
// Headless: ui/headless/prompts_headless.cpp (the caller's policy or the terminal).
#pragma once

#include "platform/system_types.h"

// Dialog results. A prompt that could not be shown at all gives kPromptFailed.
constexpr int kPromptFailed = -1;
constexpr int kPromptCancel = 0;
constexpr int kPromptOk = 1;

// Results of the replace prompt, one per button.
enum ReplaceResult : int {
  kReplaceResultYes = 1,
  kReplaceResultNo = 2,
  kReplaceResultYesToAll = 3,
  kReplaceResultRename = 4,
  kReplaceResultCancel = 5,  // also the Escape key and the close box
  kReplaceResultNoToAll = 6,
};

// GETPASSWORD1 for fileName. kPromptOk puts the text entered (at most 127 characters,
// maybe none) into password (kPasswordSize bytes); other results leave it alone.
int ShowPasswordPrompt(const char *fileName, char *password);

// ASKNEXTVOL for the name in volumeName (kPromptNameSize bytes), which kPromptOk
// replaces by the name entered.
int ShowNextVolumePrompt(char *volumeName);

// REPLACEFILEDLG for fileName with the new file's size and MS-DOS date and time: a
// ReplaceResult, or kPromptFailed.
int ShowReplacePrompt(const char *fileName, uint64 newSize, uint32 newDosTime);

// RENAMEDLG for fileName (kPromptNameSize bytes): kPromptOk puts the new name
// (at most kMaxRenameLength characters) into it.
int ShowRenamePrompt(char *fileName);
