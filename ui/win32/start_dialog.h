// The start dialog (STARTDLG), the installer's one main window, and the license
// dialog (LICENSEDLG) it runs before the installation.
#pragma once

#include "platform/system_types.h"

// Dialog procedure of STARTDLG, run modally without owner. Its initialisation reads
// the script, shows the text and the license, and fills in the destination; Install
// extracts the archive into the destination; Cancel ends the run. The result of the
// dialog is not used.
INT_PTR CALLBACK StartDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog procedure of LICENSEDLG, owned by the start dialog: 1 for Accept, 0 for
// Decline. Ends itself with 1 before it is shown when the script has no license.
INT_PTR CALLBACK LicenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
