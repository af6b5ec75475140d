// DialogHook, TranslateDialog and ApplyRtlLayout.
#include "ui/win32/dialog_hook.h"

#include "platform/strings.h"

namespace {

constexpr int kMaxDialogChildren = 512;
constexpr int kWindowTextSize = 1024;

// value * percent / 100 in signed 32-bit arithmetic: the product wraps around like
// the machine's, the division truncates toward zero.
int Scale(int value, int percent) {
  int product = static_cast<int>(static_cast<uint32>(value) * static_cast<uint32>(percent));
  return product / 100;
}

// Replaces the window's text by its translation. Windows without text keep it: the
// empty text's translation is the template's size factors.
void TranslateWindowText(const MessageTable *table, HWND window, const char *templateName) {
  char text[kWindowTextSize];
  text[0] = 0;
  GetWindowTextA(window, text, sizeof(text));
  if (text[0] == 0)
    return;
  Localize(table, text, sizeof(text), text, templateName, kMessageDialog);
  SetWindowTextA(window, text);
}

}  // namespace

void ParseSizeFactors(const char *text, int *x, int *y) {
  const char *star = StrChr(text, '*');
  if (star == nullptr) {
    *x = 100;
    *y = 100;
    return;
  }
  *x = AToI(text);
  *y = AToI(star + 1);
}

void DialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                const char *templateName) {
  (void)wParam;
  (void)lParam;
  if (message == WM_SETFONT)
    ApplyRtlLayout(&messageTable, window);
  else if (message == WM_INITDIALOG)
    TranslateDialog(&messageTable, window, templateName);
}

void ApplyRtlLayout(const MessageTable *table, HWND window) {
  if (!table->rtl)
    return;
  LONG style = GetWindowLongA(window, GWL_EXSTYLE);
  SetWindowLongA(window, GWL_EXSTYLE, style | WS_EX_LAYOUTRTL);
}

// Control positions are taken from the window rectangles before the dialog is
// resized; the frame is split evenly left and right, and the caption is the part of
// the vertical frame above the client area. A mirrored dialog places its controls
// from the right edge, so their distance from that edge is scaled: measured from the
// left edge, the scaled controls of a right-to-left dialog would land outside it.
void TranslateDialog(const MessageTable *table, HWND dialog, const char *templateName) {
  char factors[512];
  Localize(table, factors, sizeof(factors), "", templateName, kMessageDialog);
  int x, y;
  ParseSizeFactors(factors, &x, &y);
  bool scaling = x != 100 || y != 100;

  RECT window, client;
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  int frameWidth = (window.right - window.left + 1) - client.right;
  int frameHeight = (window.bottom - window.top + 1) - client.bottom;
  if (scaling)
    SetWindowPos(dialog, nullptr, 0, 0, Scale(client.right, x) + frameWidth,
                 Scale(client.bottom, y) + frameHeight, SWP_NOMOVE | SWP_NOZORDER);

  // The caption: a dialog without one keeps none (see TranslateWindowText).
  TranslateWindowText(table, dialog, templateName);
  frameHeight -= GetSystemMetrics(SM_CYDLGFRAME);

  // In a mirrored dialog a control's position counts from the right edge, which the
  // resize above has moved, and the controls with it.
  bool mirrored = (GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  RECT resized;
  GetWindowRect(dialog, &resized);
  HWND first = GetWindow(dialog, GW_CHILD);
  HWND child = first;
  for (int count = 0; child != nullptr && count < kMaxDialogChildren; count++) {
    TranslateWindowText(table, child, templateName);
    if (scaling) {
      RECT r;
      GetWindowRect(child, &r);
      int fromEdge = mirrored ? resized.right - r.right : r.left - window.left;
      SetWindowPos(child, nullptr, Scale(fromEdge - frameWidth / 2, x),
                   Scale(r.top - window.top - frameHeight, y), Scale(r.right - r.left + 1, x),
                   Scale(r.bottom - r.top + 1, y), SWP_NOZORDER);
    }
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first)
      break;
  }
}
