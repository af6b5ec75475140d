// The error handler: the one exit code of the run with its priority rule, error
// lines in the log, and the fatal stop that closes every file and ends the process.
#pragma once

#include "platform/system_types.h"

enum ExitCode {
  kExitSuccess = 0,
  kExitWarning = 1,
  kExitFatal = 2,
  kExitCrc = 3,
  kExitWrite = 5,
  kExitOpen = 6,
  kExitMemory = 8,
  kExitCreate = 9,
  kExitUserBreak = 255,
};

struct ErrorHandler {
  int exitCode;
  int errorCount;
};
extern ErrorHandler errorHandler;

void ResetErrors();
// Records a code: 1 and 255 only over 0, 2 only over 0 and 1, others always.
void SetErrorCode(int code);
// Records code, closes all files (deleting half-written outputs), lets the user close
// the start dialog and ends the process with code.
[[noreturn]] void FatalExit(int code);
// Formats a message and logs it as an error line, unless the user has cancelled.
void ReportError(const char *format, ...);
[[noreturn]] void OutOfMemory();
[[noreturn]] void ReadErrorExit(const char *fileName);
[[noreturn]] void WriteErrorExit(const char *fileName);
[[noreturn]] void CloseErrorExit(const char *fileName);
[[noreturn]] void SeekErrorExit(const char *fileName);
void ReportOpenError(const char *fileName);
void ReportCreateError(const char *fileName);
// The Retry/Cancel question after a failed write; true for Retry.
bool AskRetryWrite(const char *fileName);
// Periodic checkpoint of long work: ends the run when the user has cancelled. Quiet
// during the first 100 ms after its first call in the process.
void CheckUserBreak();

// Removes the TempMode folder; FatalExit calls it when tempMode is set. Set by the
// installer actions, null until they are linked in.
extern void (*removeTempFolderHook)();
