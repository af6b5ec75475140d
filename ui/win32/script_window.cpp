// Win32 dialog window of the script passes. Every call on a null window does nothing
// (the Setup pass runs after the dialog has closed).
#include "ui/script_window.h"


void SetWindowCaption(HWND window, const char *text) {
  if (window != nullptr) SetWindowTextA(window, text);
}

void SetDestinationText(HWND dialog, const char *text) {
  if (dialog != nullptr) SetDlgItemTextA(dialog, kDestinationControlId, text);
}

// A size of 0 returns without writing anything, since not even the terminator fits. Otherwise text
// is emptied before the null check, so a null dialog yields "".
void GetDestinationText(HWND dialog, char *text, size_t size) {
  if (size == 0) return;
  text[0] = 0;
  if (dialog != nullptr)
    GetDlgItemTextA(dialog, kDestinationControlId, text, static_cast<int>(size));
}

void AddDestinationChoice(HWND dialog, const char *text) {
  if (dialog != nullptr)
    SendDlgItemMessageA(dialog, kDestinationControlId, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(text));
}

// Returns true only for Yes. Any other button, or a failed message box, gives false. A null owner
// leaves the box unowned.
bool AskYesNo(HWND owner, const char *question, const char *title) {
  return MessageBoxA(owner, question, title, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void EndDialogWith(HWND dialog, int result) {
  if (dialog != nullptr) EndDialog(dialog, result);
}

// True only when this call hid a visible window. The result tells the caller whether
// ShowDialogAfterWaiting has anything to restore.
bool HideDialogWhileWaiting(HWND dialog) {
  if (dialog == nullptr || !IsWindowVisible(dialog)) return false;
  ShowWindow(dialog, SW_HIDE);
  return true;
}

void ShowDialogAfterWaiting(HWND dialog) {
  if (dialog != nullptr) ShowWindow(dialog, SW_SHOWNORMAL);
}
