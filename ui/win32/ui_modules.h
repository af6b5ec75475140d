// The libraries the dialogs need besides the program's imports: rich edit for the
// start dialog's text window, the common controls' classes, and the shell's
// auto-completion for the destination field.
#pragma once

#include "platform/system_types.h"

// Loads "riched32.dll" (the "RichEdit" class) and "riched20.dll" from the system
// folder, and registers the common-control classes. Failures leave the dialogs with
// their plain edit controls.
void LoadUiModules();
// Frees what LoadUiModules loaded.
void FreeUiModules();

// File-system auto-completion for window, or for its first "EDIT" child when window
// is not an edit control itself (the edit field of a combo box). Only on NT 5 and
// later, and only through an "shlwapi.dll" that is already loaded; any failure
// leaves the field as it is.
void EnableAutoComplete(HWND window);

// Loads the library name (a bare file name) from the system folder only: never from
// the program's own folder or the current directory, where a stranger may have put a
// library of that name. Null when it cannot be loaded.
HMODULE LoadSystemLibrary(const char *name);
