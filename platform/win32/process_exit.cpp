// Win32 backend of the process end and the last-error code.
#include "platform/process_exit.h"

void ExitProgram(int code) {
  ExitProcess(static_cast<UINT>(code));
}

uint32 GetLastSystemError() { return GetLastError(); }

void SetLastSystemError(uint32 code) { SetLastError(code); }
