// LicenseDialogProc: the script's license text with Accept and Decline.
#include "platform/memory.h"
#include "run/installer_state.h"
#include "script/script_parser.h"
#include "ui/win32/dialog_hook.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/start_dialog.h"
#include "ui/win32/text_window.h"

namespace {

// The License pass sets the caption and licenseText. Without a license the dialog
// counts as accepted and is never shown.
INT_PTR OnInitLicense(HWND dialog) {
  if (installerState.logoBitmap != nullptr)
    SendDlgItemMessageA(dialog, IDC_LICENSE_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(installerState.logoBitmap));
  ExecuteScript(dialog, installerState.scriptText, PhaseLicense);
  if (installerState.licenseText == nullptr) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  ShowPlainText(GetDlgItem(dialog, IDC_LICENSE_TEXT), installerState.licenseText);
  Free(installerState.licenseText);
  installerState.licenseText = nullptr;
  // The focus on Accept: given to the text, the dialog would select all of it.
  SetFocus(GetDlgItem(dialog, IDOK));
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK LicenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, IDD_LICENSE);
  if (message == WM_INITDIALOG)
    return OnInitLicense(dialog);
  if (message != WM_COMMAND)
    return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}
