// Headless dialog window of the script passes: records into headlessScriptWindow.
#include "ui/headless/script_window.h"

#include <string.h>

#include "ui/script_window.h"

// The one recorder every function here writes into; as a global it starts zeroed, so AskYesNo
// answers No until a test sets answerYes.
HeadlessScriptWindow headlessScriptWindow;

namespace {

// Copies at most size - 1 bytes and always terminates. A null src counts as empty, and strncpy
// pads the rest with zeros. size must be at least 1.
void CopyCut(char *dest, size_t size, const char *src) {
  strncpy(dest, src != nullptr ? src : "", size - 1);
  dest[size - 1] = 0;
}

}  // namespace

// This also clears answerYes, so a test sets its answer after resetting.
void ResetHeadlessScriptWindow() { memset(&headlessScriptWindow, 0, sizeof(headlessScriptWindow)); }

void SetWindowCaption(HWND window, const char *text) {
  headlessScriptWindow.lastWindow = window;
  CopyCut(headlessScriptWindow.caption, sizeof(headlessScriptWindow.caption), text);
  headlessScriptWindow.captionSets++;
}

void SetDestinationText(HWND dialog, const char *text) {
  headlessScriptWindow.lastWindow = dialog;
  CopyCut(headlessScriptWindow.destination, sizeof(headlessScriptWindow.destination), text);
}

void GetDestinationText(HWND dialog, char *text, size_t size) {
  headlessScriptWindow.lastWindow = dialog;
  // The size check matters because CopyCut writes text[size - 1], which would be out of range for
  // 0.
  if (size > 0) CopyCut(text, size, headlessScriptWindow.destination);
}

void AddDestinationChoice(HWND dialog, const char *text) {
  headlessScriptWindow.lastWindow = dialog;
  HeadlessScriptWindow &w = headlessScriptWindow;
  // Choices past the sixteenth are dropped silently, and choiceCount stays at 16.
  if (w.choiceCount < static_cast<int>(sizeof(w.choices) / sizeof(w.choices[0])))
    CopyCut(w.choices[w.choiceCount++], sizeof(w.choices[0]), text);
}

bool AskYesNo(HWND owner, const char *question, const char *title) {
  headlessScriptWindow.lastWindow = owner;
  headlessScriptWindow.questions++;
  CopyCut(headlessScriptWindow.lastQuestion, sizeof(headlessScriptWindow.lastQuestion), question);
  CopyCut(headlessScriptWindow.lastTitle, sizeof(headlessScriptWindow.lastTitle), title);
  return headlessScriptWindow.answerYes;
}

void EndDialogWith(HWND dialog, int result) {
  headlessScriptWindow.lastWindow = dialog;
  headlessScriptWindow.ended = true;
  headlessScriptWindow.endResult = result;
}

// A null dialog returns false and records nothing, not even lastWindow; ShowDialogAfterWaiting has
// no such check.
bool HideDialogWhileWaiting(HWND dialog) {
  if (dialog == nullptr) return false;
  headlessScriptWindow.lastWindow = dialog;
  headlessScriptWindow.hideCount++;
  return true;
}

void ShowDialogAfterWaiting(HWND dialog) {
  headlessScriptWindow.lastWindow = dialog;
  headlessScriptWindow.showCount++;
}
