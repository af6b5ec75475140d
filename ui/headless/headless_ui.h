// Controls of the headless user interface for the programs that run the installer's
// code without windows (host tools, tests): how prompts are answered, where the log
// goes, and what happens when a message would be pumped.
#pragma once

#include "platform/system_types.h"

struct HeadlessUi {
  // Retry/Cancel after a failed write: this many questions are answered Retry, the
  // later ones Cancel (so the default is Cancel).
  int retryWriteAnswers;
  // Number of Retry/Cancel questions asked, and the text of the last one.
  int retryWriteQuestions;
  char lastQuestion[1024];
  // Called by PumpOneMessage in place of a message (a test presses Cancel here).
  void (*pumpHook)();
  int pumpCount;
  // The log is also written to standard error unless this is set.
  bool quietLog;
  // ShowDialogAfterFatalError calls.
  int fatalDialogShown;
  // The module's "RTL" dialog resource, which the headless build cannot have.
  bool rtlResource;
};
extern HeadlessUi headlessUi;

// The log written since the start or the last ClearHeadlessLog: each line followed
// by "\n", error lines prefixed with "! ". Kept up to 64 KiB; later lines are dropped.
const char *HeadlessLogText();
void ClearHeadlessLog();

// Back to the start values: answers, counters, hook, log.
void ResetHeadlessUi();
