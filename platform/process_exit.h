// The end of the process, and the thread's last system error code that error
// reporting keeps across its own calls.
#pragma once

#include "platform/system_types.h"

// Ends the process at once with code: ExitProcess on Windows, _exit on the host (no
// destructors, no atexit handlers, no buffered output flushed: callers close their
// files first).
[[noreturn]] void ExitProgram(int code);

// The calling thread's last system error code (GetLastError, errno on the host) and
// its restoration, so that reporting an error does not change the code a caller
// inspects afterwards.
uint32 GetLastSystemError();
void SetLastSystemError(uint32 code);
