// The headless dialog window of the script passes: every call of ui/script_window.h is
// recorded here for the tests to read, and the TempMode question is answered from
// answerYes.
#pragma once

#include "platform/system_types.h"

struct HeadlessScriptWindow {
  // Answer to AskYesNo (false: No).
  bool answerYes;

  HWND lastWindow;  // window of the last call
  char caption[4096];
  int captionSets;
  char destination[1024];
  // The drop-down list of the destination field.
  char choices[16][1024];
  int choiceCount;
  int questions;
  char lastQuestion[4096];
  char lastTitle[4096];
  bool ended;
  int endResult;
  int hideCount;
  int showCount;
};
extern HeadlessScriptWindow headlessScriptWindow;

// Back to the start values (no answer Yes, nothing recorded).
void ResetHeadlessScriptWindow();
