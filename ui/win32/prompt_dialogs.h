// The four prompt dialogs of the extraction (templates in prompt_dialogs.rc), each
// run modally over owner (which may be null: then no window owns it). Every result is
// the dialog's: -1 when it could not be created.
#pragma once

#include "platform/system_types.h"

// GETPASSWORD1: OK (1) reads the password field, at most 127 characters, into
// password (128 bytes); Cancel gives 0.
INT_PTR RunPasswordDialog(HWND owner, const char *fileName, char *password);

// ASKNEXTVOL: shows volumeName (1024 bytes); OK (1) reads the field back into it,
// Cancel gives 0. Browse picks a file into volumeName and shows it.
INT_PTR RunNextVolumeDialog(HWND owner, char *volumeName);

// REPLACEFILEDLG: the name, the icon, size and date of the existing file, and size
// and date of the new one. The results 1 to 6 of ReplaceResult (ui/prompt_backend.h).
INT_PTR RunReplaceDialog(HWND owner, const char *fileName, uint64 newSize, uint32 newDosTime);

// RENAMEDLG: shows fileName (1024 bytes) in both fields; OK (1) reads the new name,
// at most 79 characters, into fileName. Cancel gives 0.
INT_PTR RunRenameDialog(HWND owner, char *fileName);

// The text of the replace prompt for a size: the number grouped by thousands as the
// user's locale writes it, and "bytes". out has 64 bytes.
void FormatSizeText(uint64 size, char *out);
