// The log's line functions, the same for every user interface: they format a line and
// hand it to the backend's AppendLog (the start dialog's text window, or standard
// error when headless).
#include <stdarg.h>

#include "platform/format.h"
#include "run/installer_state.h"
#include "ui/log.h"
#include "ui/text.h"

void LogMessage(const char *format, ...) {
  char text[kMaxFormattedText];
  va_list args;
  va_start(args, format);
  FormatTextV(text, sizeof(text), format, args);
  va_end(args);
  AppendLog(false, text);
}

void LogLine(const char *text) { AppendLog(false, text); }

void LogError(const char *format, ...) {
  if (format == nullptr) {
    installerState.errorLineCount++;
    return;
  }
  if (format[0] == 0)
    return;
  char text[kMaxFormattedText];
  va_list args;
  va_start(args, format);
  FormatTextV(text, sizeof(text), format, args);
  va_end(args);
  AppendLog(true, text);
  installerState.errorLineCount++;
}

bool ReportFileProgress(const char *fileName, bool skipped) {
  LogMessage(LoadText(skipped ? IDS_SKIPPING : IDS_EXTRACTING), fileName);
  PumpOneMessage();
  return installerState.cancelState == 0;
}
