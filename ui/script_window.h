// What the script passes do to the dialog window they are given: its caption, the
// destination field (control 101, a combo box with a drop-down list), the TempMode
// question, ending the dialog, and hiding it while a program runs.
//
// Win32: ui/win32/script_window.cpp (real window calls; a null window does nothing).
// Headless: ui/headless/script_window.cpp records every call in headlessScriptWindow
// and answers the question from its policy.
#pragma once

#include "platform/system_types.h"

// The destination field of the start dialog.
constexpr int kDestinationControlId = 101;

void SetWindowCaption(HWND window, const char *text);
// Replaces the text of the destination field.
void SetDestinationText(HWND dialog, const char *text);
// The text of the destination field into text (size bytes); "" when there is none.
void GetDestinationText(HWND dialog, char *text, size_t size);
// Adds an entry to the destination field's drop-down list.
void AddDestinationChoice(HWND dialog, const char *text);
// A Yes/No question with the question-mark icon, owned by owner: true for Yes.
bool AskYesNo(HWND owner, const char *question, const char *title);
// Ends the modal dialog with result.
void EndDialogWith(HWND dialog, int result);
// Hides the dialog while a program runs: true when it was visible and has been hidden.
bool HideDialogWhileWaiting(HWND dialog);
// Shows the dialog again (SW_SHOWNORMAL) after HideDialogWhileWaiting returned true.
void ShowDialogAfterWaiting(HWND dialog);
