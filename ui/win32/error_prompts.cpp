// Win32 backend of the error handler's user interface: the start dialog after a
// fatal error and the Retry/Cancel box of a failed write.
#include "ui/error_prompts.h"

#include "run/installer_state.h"
#include "ui/text.h"

void ShowDialogAfterFatalError() {
  HWND dialog = installerState.dialogWindow;
  if (dialog == nullptr)
    return;
  SetDlgItemTextA(dialog, IDOK, LoadText(IDS_CLOSE));
  // The Install handler disabled the button for the extraction it was running.
  EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  ShowWindow(dialog, SW_SHOWNORMAL);
  // Nothing to show: no script and no log line. Pressing the button ends the dialog.
  if (installerState.scriptLength == 0 && !installerState.logStarted)
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  // The dialog procedure sets cancelState 2 when the user closes it. A dialog that
  // is gone, or a quit message, also ends the wait rather than blocking for ever.
  MSG message;
  while (installerState.cancelState != 2 && IsWindow(dialog)) {
    if (GetMessageA(&message, nullptr, 0, 0) <= 0)
      break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool AskRetryCancel(const char *text, const char *caption) {
  return MessageBoxA(installerState.messageBoxOwner, text, caption,
                     MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY;
}
