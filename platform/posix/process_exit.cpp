// Host backend of the process end and the last-error code (errno).
#include "platform/process_exit.h"

#include <errno.h>
#include <unistd.h>

void ExitProgram(int code) { _exit(code); }

uint32 GetLastSystemError() { return static_cast<uint32>(errno); }

void SetLastSystemError(uint32 code) { errno = static_cast<int>(code); }
