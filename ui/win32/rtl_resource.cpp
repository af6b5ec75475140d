// Win32 backend of ModuleHasRtlResource: a dialog resource named "RTL" in the module.
#include "ui/rtl_resource.h"

#include "run/installer_state.h"

bool ModuleHasRtlResource() {
  HMODULE module = installerState.moduleInstance;
  if (module == nullptr)
    module = GetModuleHandleA(nullptr);
  return FindResourceA(module, "RTL", MAKEINTRESOURCEA(5)) != nullptr;
}
