// ProgramMain: start-up, the start dialog, and the end of the run.
#include "run/win32/program_main.h"

#include "platform/charset.h"
#include "platform/process_exit.h"
#include "platform/strings.h"
#include "run/command_line.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "script/installer_actions.h"
#include "script/script_parser.h"
#include "ui/message_table.h"
#include "ui/win32/ole_apartment.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/start_dialog.h"
#include "ui/win32/ui_modules.h"

namespace {

using SetDllDirectoryFunction = BOOL(WINAPI *)(const char *);
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI *)(DWORD);
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

// Libraries loaded later by name (by the system on our behalf, too) come from the
// system folder, never from the current directory or the download folder the
// installer was started from. Both calls are missing on old systems.
void RestrictLibrarySearch() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr)
    return;
  auto setDllDirectory = reinterpret_cast<SetDllDirectoryFunction>(
      reinterpret_cast<void *>(GetProcAddress(kernel, "SetDllDirectoryA")));
  if (setDllDirectory != nullptr)
    setDllDirectory("");
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void *>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault != nullptr)
    setDefault(kSearchSystem32);
}

void StartUp() {
  RestrictLibrarySearch();
  InitLeadByteTable();
  ParseCommandLine(GetCommandLineA());
  // A path longer than the buffer is cut by the system; the archive then cannot be
  // opened, which the archive reader reports.
  GetModuleFileNameA(nullptr, installerState.modulePath, sizeof(installerState.modulePath));
  SetEnvironmentVariableA("sfxname", installerState.modulePath);
  installerState.moduleInstance = GetModuleHandleA(nullptr);
  installerState.appIcon = LoadIconA(installerState.moduleInstance, MAKEINTRESOURCEA(IDI_APP));
  installerState.logoBitmap =
      LoadBitmapA(installerState.moduleInstance, MAKEINTRESOURCEA(IDB_LOGO));
  LoadUiModules();
  LoadMessageTable(&messageTable, installerState.modulePath);
  removeTempFolderHook = RemoveTempFolder;
  EnterOleApartment();
  // The HTML text views (textView, licenseView) are not made: the dialogs show their
  // texts as plain text while both stay null.
}

[[noreturn]] void EndOfRun() {
  installerState.dialogWindow = nullptr;
  installerState.textView = nullptr;
  installerState.licenseView = nullptr;
  if (installerState.cancelState == 0 && installerState.errorLineCount == 0)
    ExecuteScript(nullptr, installerState.scriptText, PhaseSetup);
  LeaveOleApartment();
  FreeUiModules();
  if (installerState.tempMode)
    RemoveTempFolder();
  MemSet(installerState.password, 0, sizeof(installerState.password));
  if (installerState.scriptLength > 0)
    FreeScript();
  // The icon from LoadIcon is shared by the system and is not destroyed.
  if (installerState.logoBitmap != nullptr)
    DeleteObject(static_cast<HGDIOBJ>(installerState.logoBitmap));
  if (errorHandler.exitCode == kExitSuccess && installerState.cancelState != 0)
    SetErrorCode(kExitUserBreak);
  installerState.cancelState = 2;
  ExitProgram(errorHandler.exitCode);
}

}  // namespace

void ProgramMain() {
  StartUp();
  // Everything happens inside the dialog: when it cannot be shown at all (no window
  // station, a broken template), nothing was installed, and the run must not end
  // with the success code.
  INT_PTR result =
      DialogBoxParamA(installerState.moduleInstance, IDD_START, nullptr, StartDialogProc, 0);
  if (result == -1 && installerState.dialogWindow == nullptr)
    SetErrorCode(kExitFatal);
  EndOfRun();
}
