// The headless user interface's state and the parts of the error handler's user
// interface: no windows, answers from headlessUi.
#include "ui/headless/headless_ui.h"

#include <string.h>

#include "ui/error_prompts.h"
#include "ui/rtl_resource.h"

HeadlessUi headlessUi;

void ResetHeadlessUi() {
  memset(&headlessUi, 0, sizeof(headlessUi));
  ClearHeadlessLog();
}

void ShowDialogAfterFatalError() { headlessUi.fatalDialogShown++; }

bool AskRetryCancel(const char *text, const char *caption) {
  (void)caption;
  headlessUi.retryWriteQuestions++;
  strncpy(headlessUi.lastQuestion, text, sizeof(headlessUi.lastQuestion) - 1);
  headlessUi.lastQuestion[sizeof(headlessUi.lastQuestion) - 1] = 0;
  if (headlessUi.retryWriteAnswers > 0) {
    headlessUi.retryWriteAnswers--;
    return true;
  }
  return false;
}

bool ModuleHasRtlResource() { return headlessUi.rtlResource; }
