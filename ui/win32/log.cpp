// The log in the start dialog's text window (control 103, a rich-edit control), the
// progress bar (control 104) and the message pump of long work. Without a start
// dialog the lines go to no window and nothing is shown.
#include "ui/log.h"

#include <richedit.h>
#include <commctrl.h>
#include <stdarg.h>

#include "platform/format.h"
#include "platform/strings.h"
#include "run/installer_state.h"
#include "ui/text.h"

namespace {

constexpr int kLogControl = 103;
constexpr int kProgressControl = 104;
// A selection far beyond any text: the caret at the end.
constexpr WPARAM kTextEnd = 100000000;

HWND LogWindow() {
  HWND dialog = installerState.dialogWindow;
  return dialog != nullptr ? GetDlgItem(dialog, kLogControl) : nullptr;
}

void SetSelectionFormat(HWND log, CHARFORMATA *format) {
  SendMessageA(log, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format));
}

}  // namespace

// The first line replaces the welcome text. The HTML text view that shows it (made
// by the start dialog) is removed by the dialog once it sees logStarted.
void AppendLog(bool errorStyle, const char *text) {
  HWND log = LogWindow();
  if (!installerState.logStarted) {
    if (log != nullptr) {
      ShowWindow(log, SW_SHOW);
      SetWindowTextA(log, "");
    }
    installerState.logStarted = true;
  }
  if (log == nullptr)
    return;
  SendMessageA(log, EM_SETSEL, kTextEnd, kTextEnd);
  CHARFORMATA format;
  MemSet(&format, 0, sizeof(format));
  format.cbSize = sizeof(format);
  SendMessageA(log, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  format.dwMask = CFM_BOLD;
  format.bPitchAndFamily = 0;
  if (errorStyle) {
    format.dwEffects = (format.dwEffects & ~CFE_AUTOCOLOR) | CFE_BOLD;
    format.crTextColor = RGB(160, 0, 0);
    format.dwMask |= CFM_COLOR;
  }
  SetSelectionFormat(log, &format);
  SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  SendMessageA(log, EM_SETSEL, kTextEnd, kTextEnd);
  if (errorStyle) {
    format.dwEffects = (format.dwEffects | CFE_AUTOCOLOR) & ~CFE_BOLD;
    SetSelectionFormat(log, &format);
  }
  SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\n"));
}

void SetProgress(int64 total, int64 done) {
  HWND dialog = installerState.dialogWindow;
  if (dialog != nullptr)
    SendDlgItemMessageA(dialog, kProgressControl, PBM_SETPOS,
                        static_cast<WPARAM>(PercentOf(static_cast<uint32>(done),
                                                      static_cast<uint32>(total))),
                        0);
  PumpOneMessage();
}

void FormatNumber(uint32 value, char *output) {
  static char thousandSeparator[2];
  if (thousandSeparator[0] == 0) {
    char locale[8] = "";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, locale, sizeof(locale));
    thousandSeparator[0] = locale[0];
  }
  char digits[16];
  FormatText(digits, sizeof(digits), "%u", value);
  NUMBERFMTA numberFormat;
  MemSet(&numberFormat, 0, sizeof(numberFormat));
  numberFormat.Grouping = 3;
  numberFormat.lpDecimalSep = const_cast<char *>(".");
  numberFormat.lpThousandSep = thousandSeparator;
  if (GetNumberFormatA(LOCALE_USER_DEFAULT, 0, digits, &numberFormat, output, 20) == 0)
    StrCpy(output, digits);
}

// No dialog-key translation: while work runs the dialog answers the mouse and
// repaints, but its keyboard shortcuts do not act.
void PumpOneMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE))
    return;
  if (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
