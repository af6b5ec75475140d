// The error handler: the exit code and its priority rule, error lines, the fatal stop.
#include "run/error_handler.h"

#include <stdarg.h>

#include "platform/file.h"
#include "platform/format.h"
#include "platform/process_exit.h"
#include "platform/strings.h"
#include "platform/tick_count.h"
#include "run/installer_state.h"
#include "ui/error_prompts.h"
#include "ui/log.h"
#include "ui/text.h"

ErrorHandler errorHandler;
void (*removeTempFolderHook)();

namespace {

// CheckUserBreak stays quiet for this long after its first call.
constexpr uint32 kQuietBreakMs = 100;
bool breakClockStarted;
uint32 breakClockStart;

bool fatalExitRunning;

void ReportFileError(int id, const char *fileName) { ReportError(LoadText(id), fileName); }

}  // namespace

void ResetErrors() {
  errorHandler.exitCode = 0;
  errorHandler.errorCount = 0;
}

void SetErrorCode(int code) {
  switch (code) {
    case kExitWarning:
    case kExitUserBreak:
      if (errorHandler.exitCode == kExitSuccess)
        errorHandler.exitCode = code;
      break;
    case kExitFatal:
      if (errorHandler.exitCode == kExitSuccess || errorHandler.exitCode == kExitWarning)
        errorHandler.exitCode = code;
      break;
    default:
      errorHandler.exitCode = code;
      break;
  }
  errorHandler.errorCount++;
}

// The process ends with code even when exitCode holds another one. A fatal error
// raised while the dialog is shown after an earlier one ends the process at once.
void FatalExit(int code) {
  if (fatalExitRunning)
    ExitProgram(code);
  fatalExitRunning = true;
  SetErrorCode(code);
  File::CloseAll();
  installerState.closeState = true;
  installerState.extractionRunning = false;
  installerState.fatalErrorShown = true;
  ShowDialogAfterFatalError();
  if (installerState.tempMode && removeTempFolderHook != nullptr)
    removeTempFolderHook();
  // The password dies with the process, but not later than it needs to.
  MemSet(installerState.password, 0, sizeof(installerState.password));
  ExitProgram(code);
}

void ReportError(const char *format, ...) {
  if (installerState.cancelState != 0 || format == nullptr || format[0] == 0)
    return;
  uint32 lastError = GetLastSystemError();
  char text[4096];
  va_list args;
  va_start(args, format);
  FormatTextV(text, sizeof(text), format, args);
  va_end(args);
  LogError("%s", text);
  SetLastSystemError(lastError);
}

void OutOfMemory() {
  const char *text = LoadText(IDS_NOT_ENOUGH_MEMORY);
  if (text[0] != 0)
    LogError("%s", text);
  FatalExit(kExitMemory);
}

void ReadErrorExit(const char *fileName) {
  ReportFileError(IDS_READ_ERROR, fileName);
  FatalExit(kExitFatal);
}

void WriteErrorExit(const char *fileName) {
  ReportFileError(IDS_WRITE_ERROR, fileName);
  FatalExit(kExitWrite);
}

void CloseErrorExit(const char *fileName) {
  ReportFileError(IDS_CLOSE_ERROR, fileName);
  FatalExit(kExitFatal);
}

void SeekErrorExit(const char *fileName) {
  (void)fileName;
  FatalExit(kExitFatal);
}

void ReportOpenError(const char *fileName) { ReportFileError(IDS_CANNOT_OPEN, fileName); }

void ReportCreateError(const char *fileName) { ReportFileError(IDS_CANNOT_CREATE, fileName); }

bool AskRetryWrite(const char *fileName) {
  uint32 lastError = GetLastSystemError();
  char text[kMaxFormattedText];
  FormatText(text, sizeof(text), LoadText(IDS_WRITE_ERROR), fileName);
  bool retry = AskRetryCancel(text, LoadText(IDS_ERROR));
  SetLastSystemError(lastError);
  return retry;
}

void CheckUserBreak() {
  uint32 now = TickCount();
  if (!breakClockStarted) {
    breakClockStarted = true;
    breakClockStart = now;
  }
  if (now - breakClockStart <= kQuietBreakMs)
    return;
  if (installerState.cancelState != 0) {
    SetErrorCode(kExitUserBreak);
    FatalExit(kExitUserBreak);
  }
  PumpOneMessage();
}
