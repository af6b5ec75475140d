// StartDialogProc: initialisation (script, text, license, destination), Install,
// Cancel and Browse.
#include "ui/win32/start_dialog.h"

#include <richedit.h>

#include "extract/extractor.h"
#include "platform/file_system.h"
#include "platform/format.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "script/installer_actions.h"
#include "script/script_parser.h"
#include "ui/text.h"
#include "ui/win32/browse.h"
#include "ui/win32/dialog_hook.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/text_window.h"
#include "ui/win32/ui_modules.h"

namespace {

constexpr int kPathSize = 1024;

void RunScriptPass(HWND dialog, ScriptPhase phase) {
  ExecuteScript(dialog, installerState.scriptText, phase);
}

HWND TextWindow(HWND dialog) { return GetDlgItem(dialog, IDC_START_TEXT); }

// The welcome text: strings 150 to 155, each after one blank.
void ShowDefaultText(HWND dialog) {
  char text[8 * 256];
  text[0] = 0;
  for (int id = IDS_DEFAULT_TEXT_1; id <= IDS_DEFAULT_TEXT_6; id++) {
    const char *piece = LoadText(id);
    if (StrLen(text) + 1 + StrLen(piece) >= sizeof(text))
      break;
    StrCat(text, " ");
    StrCat(text, piece);
  }
  if (installerState.silentMode == 0)
    ShowPlainText(TextWindow(dialog), text);
}

// Step 9 of the initialisation: Text, Title and Path, then the license and the
// temporary folder. False when the license was declined (the dialog has ended).
bool RunDialogPasses(HWND dialog) {
  RunScriptPass(dialog, PhaseDialog);
  if (installerState.displayText != nullptr) {
    if (installerState.silentMode == 0)
      ShowPlainText(TextWindow(dialog), installerState.displayText);
    Free(installerState.displayText);
    installerState.displayText = nullptr;
  }
  if (installerState.silentMode != 1) {
    // Only an explicit Accept lets the installation go on: a license dialog that
    // could not be shown (-1) has not been accepted either.
    INT_PTR accepted = DialogBoxParamA(installerState.moduleInstance, IDD_LICENSE, dialog,
                                       LicenseDialogProc, 0);
    if (accepted != 1) {
      installerState.cancelState = 1;
      EndDialog(dialog, 1);
      return false;
    }
  }
  RunScriptPass(dialog, PhaseTempFolder);
  return true;
}

INT_PTR OnInitDialog(HWND dialog) {
  installerState.dialogWindow = dialog;
  installerState.messageBoxOwner = dialog;
  if (installerState.appIcon != nullptr)
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(installerState.appIcon));
  if (installerState.logoBitmap != nullptr)
    SendDlgItemMessageA(dialog, IDC_START_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(installerState.logoBitmap));
  ReplaceByRichEdit(dialog, IDC_START_TEXT);

  char folder[kPathSize];
  folder[0] = 0;
  DWORD length = GetCurrentDirectoryA(sizeof(folder), folder);
  if (length == 0 || length >= sizeof(folder))
    folder[0] = 0;
  SetDlgItemTextA(dialog, IDC_START_DESTINATION, folder);
  EnableAutoComplete(GetDlgItem(dialog, IDC_START_DESTINATION));

  installerState.logStarted = false;
  ReadScriptFromArchive(installerState.modulePath);
  if (installerState.scriptLength > 0)
    RunScriptPass(dialog, PhaseOptions);
  if (!installerState.logStarted)
    ShowDefaultText(dialog);
  if (installerState.scriptLength > 0 && !RunDialogPasses(dialog))
    return TRUE;

  if (installerState.silentMode == 2)
    EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), FALSE);
  if (installerState.tempMode) {
    EnableWindow(GetDlgItem(dialog, IDC_START_BROWSE), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), FALSE);
  }
  // Silent 1 installs before the dialog is first drawn; other modes show it first.
  if (installerState.silentMode != 0 && installerState.cancelState == 0) {
    if (installerState.silentMode == 1)
      SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    else
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}

void EnableInstallControls(HWND dialog, bool enable) {
  EnableWindow(GetDlgItem(dialog, IDC_START_BROWSE), enable);
  EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), enable);
  EnableWindow(GetDlgItem(dialog, IDOK), enable);
}

void ShowErrorBox(HWND dialog, const char *text) {
  MessageBoxA(dialog, text, LoadText(IDS_ERROR), MB_OK | MB_ICONEXCLAMATION);
}

// Creates the destination and makes it the current directory; on failure tells the
// user, records a warning and ends the dialog.
bool EnterDestination(HWND dialog, const char *destination) {
  CreatePath(destination, nullptr, false);
  if (destination[0] != 0 && SetCurrentDirectoryA(destination))
    return true;
  char message[kMaxFormattedText];
  FormatText(message, sizeof(message), "\"%s\"\n%s", destination,
             LoadText(IDS_FOLDER_NOT_ACCESSIBLE));
  SetErrorCode(kExitWarning);
  ShowErrorBox(dialog, message);
  installerState.errorLineCount++;
  EndDialog(dialog, 0);
  return false;
}

// The closing message after errors names the likely cause by the exit code.
int ClosingMessageId() {
  switch (errorHandler.exitCode) {
    case kExitCreate:
      return IDS_FILES_NOT_CREATED;
    case kExitCrc:
      return IDS_FILES_CORRUPT;
    default:
      return IDS_ERRORS_ENCOUNTERED;
  }
}

void OnInstall(HWND dialog) {
  char destination[kPathSize];
  destination[0] = 0;
  GetDlgItemTextA(dialog, IDC_START_DESTINATION, destination, sizeof(destination));
  if (installerState.closeState) {
    if (installerState.fatalErrorShown)
      installerState.cancelState = 2;
    EndDialog(dialog, 1);
    return;
  }
  // Lines logged before (an archive error at start) stay; the welcome text goes.
  HWND text = TextWindow(dialog);
  if (installerState.errorLineCount == 0) {
    SendMessageA(text, EM_SETSEL, 0, -1);
    SendMessageA(text, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  }
  SetFocus(text);
  if (!EnterDestination(dialog, destination))
    return;

  SaveDestination(destination);
  installerState.extractionRunning = true;
  EnableInstallControls(dialog, false);
  RunScriptPass(dialog, PhasePresetup);
  RunScriptPass(dialog, PhaseDelete);
  StartExtraction(installerState.modulePath);
  RunScriptPass(dialog, PhaseShortcuts);
  EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  installerState.extractionRunning = false;

  if (installerState.errorLineCount == 0) {
    EndDialog(dialog, 1);
    return;
  }
  installerState.closeState = true;
  SetDlgItemTextA(dialog, IDOK, LoadText(IDS_CLOSE));
  ShowErrorBox(dialog, LoadText(ClosingMessageId()));
}

// While an extraction with logged errors runs, the dialog stays so that the log can
// be read once the extraction has stopped.
void OnCancel(HWND dialog) {
  if (installerState.extractionRunning)
    installerState.cancelState = 1;
  if (!installerState.extractionRunning || installerState.errorLineCount == 0) {
    installerState.cancelState = 2;
    EndDialog(dialog, 0);
  }
}

void OnBrowse(HWND dialog) {
  char folder[kPathSize];
  folder[0] = 0;
  if (BrowseForFolder(dialog, LoadText(IDS_SELECT_DESTINATION), folder))
    SetDlgItemTextA(dialog, IDC_START_DESTINATION, folder);
}

}  // namespace

INT_PTR CALLBACK StartDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, IDD_START);
  if (message == WM_INITDIALOG)
    return OnInitDialog(dialog);
  if (message != WM_COMMAND)
    return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      OnInstall(dialog);
      return TRUE;
    case IDCANCEL:
      OnCancel(dialog);
      return TRUE;
    case IDC_START_BROWSE:
      OnBrowse(dialog);
      return TRUE;
  }
  return FALSE;
}
