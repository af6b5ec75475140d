// Win32 backend of LoadStringResource: the module's own STRINGTABLE (ui/win32/strings.rc).
#include "ui/string_resource.h"

#include "run/installer_state.h"

int LoadStringResource(int id, char *buffer, int size) {
  if (size <= 0)
    return 0;
  // Emptied first, so every failure below leaves an empty string.
  buffer[0] = 0;
  HINSTANCE module = installerState.moduleInstance;
  if (module == nullptr)
    module = GetModuleHandleA(nullptr);
  // LoadStringA gives the characters copied without the terminator, or 0 when the id has no
  // string.
  int length = LoadStringA(module, static_cast<UINT>(id), buffer, size);
  if (length <= 0) {
    buffer[0] = 0;
    return 0;
  }
  return length;
}
