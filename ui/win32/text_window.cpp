// ReplaceByRichEdit and ShowPlainText.
#include "ui/win32/text_window.h"

#include <richedit.h>

#include "platform/memory.h"
#include "platform/strings.h"
#include "run/installer_state.h"
#include "ui/html_plain_text.h"

namespace {

constexpr DWORD kRichEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP |
                                 ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE;
// The character limit set by EM_EXLIMITTEXT below, 4 MB, so a long log is not cut at the control's
// default limit.
constexpr LPARAM kMaxLogText = 4194304;

}  // namespace

HWND ReplaceByRichEdit(HWND dialog, int controlId) {
  HWND old = GetDlgItem(dialog, controlId);
  if (old == nullptr)
    return nullptr;
  // Two points: in a right-to-left dialog the rectangle stays left < right.
  RECT r;
  GetWindowRect(old, &r);
  // The rectangle comes in screen coordinates; mapping it into the dialog's client area lets the
  // new child take the old control's place.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
  HWND rich = CreateWindowExA(0, "RichEdit", "", kRichEditStyle, r.left, r.top,
                              r.right - r.left + 1, r.bottom - r.top + 1, dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                              installerState.moduleInstance, nullptr);
  if (rich == nullptr)
    return nullptr;
  // Right after the old control in the window order, so the tab order is the template's.
  SetWindowPos(rich, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The old control is destroyed only once the new one exists. A failure above therefore keeps it
  // as the text window.
  DestroyWindow(old);
  // The rich-edit control takes the dialog's own font. FALSE defers the redraw.
  SendMessageA(rich, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
  SendMessageA(rich, EM_EXLIMITTEXT, 0, kMaxLogText);
  return rich;
}

void ShowPlainText(HWND window, const char *text) {
  if (window == nullptr || text == nullptr)
    return;
  size_t size = StrLen(text) + 1;
  // The buffer holds the HTML's length plus the terminator and goes with that size to
  // HtmlToPlainText.
  char *plain = static_cast<char *>(Alloc(size));
  if (plain == nullptr) {
    // Without memory the raw HTML is shown as it is.
    SetWindowTextA(window, text);
    return;
  }
  HtmlToPlainText(text, plain, size);
  SetWindowTextA(window, plain);
  Free(plain);
}
