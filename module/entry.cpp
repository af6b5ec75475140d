// The process entry of the installer module. The module has no run-time library, so
// nothing runs before this function (no static constructors, no C start-up code) and
// it never returns: it ends the process with the run's exit code.
//
// The linker takes WinMainCRTStartup as the entry of a GUI program on both i686 and
// x86-64. On i686 Windows enters with a stack aligned to 4 bytes only, hence the
// realignment.
#include "archive/archive.h"
#include "platform/charset.h"
#include "run/error_handler.h"

namespace {

// Finds the archive joined to the module's own file: 0 when it is there, 2 when it
// is not (or the file cannot be read), 6 when the module cannot open itself.
int RunModule() {
  InitLeadByteTable();
  char modulePath[1024];
  DWORD length = GetModuleFileNameA(nullptr, modulePath, sizeof(modulePath));
  if (length == 0 || length >= sizeof(modulePath)) return kExitFatal;
  Archive archive;
  if (!archive.Open(modulePath)) return kExitOpen;
  return archive.IsArchive(false) ? kExitSuccess : kExitFatal;
}

}  // namespace

extern "C" __attribute__((force_align_arg_pointer)) void WinMainCRTStartup() {
  ExitProcess(RunModule());
}
