// The process entry of the installer module. The module has no run-time library, so
// nothing runs before this function (no static constructors, no C start-up code) and
// it never returns: ProgramMain ends the process with the run's exit code.
//
// The linker takes WinMainCRTStartup as the entry of a GUI program on both i686 and
// x86-64. On i686 Windows enters with a stack aligned to 4 bytes only, hence the
// realignment.
#include "run/win32/program_main.h"

extern "C" __attribute__((force_align_arg_pointer)) void WinMainCRTStartup() {
  ProgramMain();
}
