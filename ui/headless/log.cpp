// The headless log: lines go to standard error and into a text that tests read
// (HeadlessLogText). There is no dialog, progress bar or message queue.
#include "ui/log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/format.h"
#include "run/installer_state.h"
#include "ui/headless/headless_ui.h"
#include "ui/text.h"

namespace {

constexpr size_t kLogCapacity = 65536;
char logText[kLogCapacity];
size_t logLength;

void AppendToLogText(const char *text) {
  size_t length = strlen(text);
  if (logLength + length >= kLogCapacity)
    return;
  memcpy(logText + logLength, text, length);
  logLength += length;
  logText[logLength] = 0;
}

}  // namespace

const char *HeadlessLogText() { return logText; }

void ClearHeadlessLog() {
  logLength = 0;
  logText[0] = 0;
}

void AppendLog(bool errorStyle, const char *text) {
  installerState.logStarted = true;
  if (errorStyle)
    AppendToLogText("! ");
  AppendToLogText(text);
  AppendToLogText("\n");
  if (!headlessUi.quietLog)
    fprintf(stderr, "%s%s\n", errorStyle ? "error: " : "", text);
}

void SetProgress(int64 total, int64 done) {
  (void)PercentOf(static_cast<uint32>(done), static_cast<uint32>(total));
  PumpOneMessage();
}

// Groups of three digits separated by commas, as the usual user locale shows them.
void FormatNumber(uint32 value, char *output) {
  char digits[16];
  int count = snprintf(digits, sizeof(digits), "%u", value);
  int out = 0;
  for (int i = 0; i < count; i++) {
    if (i > 0 && (count - i) % 3 == 0)
      output[out++] = ',';
    output[out++] = digits[i];
  }
  output[out] = 0;
}

void PumpOneMessage() {
  headlessUi.pumpCount++;
  if (headlessUi.pumpHook != nullptr)
    headlessUi.pumpHook();
}
