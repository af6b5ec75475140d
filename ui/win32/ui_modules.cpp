// LoadUiModules, FreeUiModules and EnableAutoComplete.
#include "ui/win32/ui_modules.h"

#include <commctrl.h>

#include "platform/strings.h"
#include "platform/system_version.h"

namespace {

HMODULE richEdit10;
HMODULE richEdit20;

// SHAutoComplete, found once shlwapi.dll is in the process.
using AutoCompleteFunction = HRESULT(WINAPI *)(HWND, DWORD);
AutoCompleteFunction autoComplete;
constexpr DWORD kAutoCompleteFileSystem = 0x10;  // SHACF_FILESYSTEM

// Size of the structure and the classes from list view to cool bar, the progress bar
// among them.
constexpr DWORD kCommonControlClasses = 0x7FF;

using InitControlsFunction = BOOL(WINAPI *)(const INITCOMMONCONTROLSEX *);

void InitControlsEx() {
  // The program imports the common controls, so they are loaded (in the version its
  // manifest asks for); a second load by name could bring in another copy.
  HMODULE comctl = GetModuleHandleA("COMCTL32.DLL");
  if (comctl == nullptr)
    return;
  auto init = reinterpret_cast<InitControlsFunction>(
      reinterpret_cast<void *>(GetProcAddress(comctl, "InitCommonControlsEx")));
  if (init == nullptr)
    return;
  INITCOMMONCONTROLSEX classes;
  classes.dwSize = sizeof(classes);
  classes.dwICC = kCommonControlClasses;
  init(&classes);
}

}  // namespace

HMODULE LoadSystemLibrary(const char *name) {
  char path[MAX_PATH + 64];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return nullptr;
  if (path[length - 1] != '\\')
    StrCat(path, "\\");
  StrCat(path, name);
  return LoadLibraryA(path);
}

void LoadUiModules() {
  richEdit10 = LoadSystemLibrary("riched32.dll");
  richEdit20 = LoadSystemLibrary("riched20.dll");
  InitCommonControls();
  InitControlsEx();
}

void FreeUiModules() {
  if (richEdit10 != nullptr)
    FreeLibrary(richEdit10);
  if (richEdit20 != nullptr)
    FreeLibrary(richEdit20);
  richEdit10 = nullptr;
  richEdit20 = nullptr;
}

void EnableAutoComplete(HWND window) {
  if (WinNtVersion() < 5)
    return;
  if (autoComplete == nullptr) {
    HMODULE shlwapi = GetModuleHandleA("shlwapi.dll");
    if (shlwapi == nullptr)
      return;
    autoComplete = reinterpret_cast<AutoCompleteFunction>(
        reinterpret_cast<void *>(GetProcAddress(shlwapi, "SHAutoComplete")));
    if (autoComplete == nullptr)
      return;
  }
  char className[16];
  if (GetClassNameA(window, className, sizeof(className)) == 0 ||
      StrIComp(className, "EDIT") != 0)
    window = FindWindowExA(window, nullptr, "EDIT", nullptr);
  if (window != nullptr)
    autoComplete(window, kAutoCompleteFileSystem);
}
