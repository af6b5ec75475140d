// The dialog procedures of GETPASSWORD1, ASKNEXTVOL, REPLACEFILEDLG and RENAMEDLG.
// Each first hands the message to DialogHook (translation, mirroring), then handles
// WM_INITDIALOG and WM_COMMAND through named handlers. What a dialog works on (the
// caller's buffers) is its creation parameter, kept in DWLP_USER.
#include "ui/win32/prompt_dialogs.h"

#include <shellapi.h>

#include "platform/format.h"
#include "platform/path_names.h"
#include "platform/strings.h"
#include "run/installer_state.h"
#include "ui/log.h"
#include "ui/prompt_backend.h"
#include "ui/prompts.h"
#include "ui/text.h"
#include "ui/win32/browse.h"
#include "ui/win32/dialog_hook.h"
#include "ui/win32/resource_ids.h"

namespace {

HINSTANCE DialogModule() {
  HINSTANCE module = installerState.moduleInstance;
  return module != nullptr ? module : GetModuleHandleA(nullptr);
}

template <typename T>
T *DialogData(HWND dialog) {
  return reinterpret_cast<T *>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void KeepDialogData(HWND dialog, LPARAM data) { SetWindowLongPtrA(dialog, DWLP_USER, data); }

// ---- GETPASSWORD1 ----

struct PasswordDialogData {
  const char *fileName;
  char *password;
};

void OnPasswordInit(HWND dialog, PasswordDialogData *data) {
  SetDlgItemTextA(dialog, IDC_PASSWORD_FILE_NAME, data->fileName);
  // Only 127 characters are kept: the field takes no more, so what is typed is used.
  SendDlgItemMessageA(dialog, IDC_PASSWORD_EDIT, EM_LIMITTEXT, kPasswordSize - 1, 0);
}

void OnPasswordOk(HWND dialog) {
  PasswordDialogData *data = DialogData<PasswordDialogData>(dialog);
  GetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, data->password, kPasswordSize);
  EndDialog(dialog, kPromptOk);
}

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, IDD_GETPASSWORD);
  if (message == WM_INITDIALOG) {
    KeepDialogData(dialog, lParam);
    OnPasswordInit(dialog, reinterpret_cast<PasswordDialogData *>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND)
    return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      OnPasswordOk(dialog);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, kPromptCancel);
      return TRUE;
  }
  return FALSE;
}

// ---- ASKNEXTVOL ----

// Browse starts in the folder of the expected name and offers its name part as the
// first filter; the pattern is copied into the filter list before the picker writes
// into the buffer.
void OnNextVolumeBrowse(HWND dialog) {
  char *volumeName = DialogData<char>(dialog);
  if (BrowseForFile(dialog, LoadText(IDS_NEXT_VOLUME), volumeName, PointToName(volumeName)))
    SetDlgItemTextA(dialog, IDC_VOLUME_NAME, volumeName);
}

void OnNextVolumeOk(HWND dialog) {
  GetDlgItemTextA(dialog, IDC_VOLUME_NAME, DialogData<char>(dialog), kPromptNameSize);
  EndDialog(dialog, kPromptOk);
}

INT_PTR CALLBACK NextVolumeDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                      LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, IDD_ASKNEXTVOL);
  if (message == WM_INITDIALOG) {
    KeepDialogData(dialog, lParam);
    SetDlgItemTextA(dialog, IDC_VOLUME_NAME, reinterpret_cast<const char *>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND)
    return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      OnNextVolumeOk(dialog);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, kPromptCancel);
      return TRUE;
    case IDC_VOLUME_BROWSE:
      OnNextVolumeBrowse(dialog);
      return TRUE;
  }
  return FALSE;
}

// ---- REPLACEFILEDLG ----

struct ReplaceDialogData {
  const char *fileName;
  uint64 newSize;
  uint32 newDosTime;
};

// "modified on", the date in the user's short form and the time without seconds.
void FormatDateText(const SYSTEMTIME &time, char *out, size_t outSize) {
  char date[128] = "", clock[128] = "";
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, sizeof(date)) == 0)
    date[0] = 0;
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock,
                     sizeof(clock)) == 0)
    clock[0] = 0;
  FormatText(out, outSize, "%s %s %s", LoadText(IDS_MODIFIED_ON), date, clock);
}

void ShowDate(HWND dialog, int control, const SYSTEMTIME &time) {
  char text[512];
  FormatDateText(time, text, sizeof(text));
  SetDlgItemTextA(dialog, control, text);
}

void ShowSize(HWND dialog, int control, uint64 size) {
  char text[64];
  FormatSizeText(size, text);
  SetDlgItemTextA(dialog, control, text);
}

// The existing file's last-write time in local time; the new file's DOS time as it
// is, without any time-zone conversion (it was stored as local time).
bool ExistingFileTime(const WIN32_FIND_DATAA &found, SYSTEMTIME *time) {
  FILETIME local;
  return FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) &&
         FileTimeToSystemTime(&local, time);
}

bool DosTimeToSystemTime(uint32 dosTime, SYSTEMTIME *time) {
  FILETIME fileTime;
  return DosDateTimeToFileTime(HIWORD(dosTime), LOWORD(dosTime), &fileTime) &&
         FileTimeToSystemTime(&fileTime, time);
}

// The name and the shell's icon always; the sizes and dates only when the existing
// file can be found. A folder shows no size of its own, and the new size is left out
// when it is 0 and would replace a folder.
void OnReplaceInit(HWND dialog, const ReplaceDialogData *data) {
  char name[kPromptNameSize];
  StrNCpy(name, data->fileName, sizeof(name) - 1);
  name[sizeof(name) - 1] = 0;
  UnixSlashToDos(name, nullptr, 0);
  SetDlgItemTextA(dialog, IDC_REPLACE_FILE_NAME, name);

  SHFILEINFOA shellInfo;
  MemSet(&shellInfo, 0, sizeof(shellInfo));
  SHGetFileInfoA(name, 0, &shellInfo, sizeof(shellInfo), SHGFI_ICON);
  SendDlgItemMessageA(dialog, IDC_REPLACE_OLD_ICON, STM_SETICON,
                      reinterpret_cast<WPARAM>(shellInfo.hIcon), 0);

  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(name, &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  FindClose(search);
  bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  SYSTEMTIME time;
  if (ExistingFileTime(found, &time))
    ShowDate(dialog, IDC_REPLACE_OLD_DATE, time);
  if (!isFolder)
    ShowSize(dialog, IDC_REPLACE_OLD_SIZE,
             (static_cast<uint64>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
  SendDlgItemMessageA(dialog, IDC_REPLACE_NEW_ICON, STM_SETICON,
                      reinterpret_cast<WPARAM>(shellInfo.hIcon), 0);
  if (DosTimeToSystemTime(data->newDosTime, &time))
    ShowDate(dialog, IDC_REPLACE_NEW_DATE, time);
  if (!isFolder || data->newSize != 0)
    ShowSize(dialog, IDC_REPLACE_NEW_SIZE, data->newSize);
}

int ReplaceResultOfButton(int id) {
  switch (id) {
    case IDC_REPLACE_YES:
      return kReplaceResultYes;
    case IDC_REPLACE_NO:
      return kReplaceResultNo;
    case IDC_REPLACE_YES_TO_ALL:
      return kReplaceResultYesToAll;
    case IDC_REPLACE_RENAME:
      return kReplaceResultRename;
    case IDCANCEL:  // the Escape key and the close box
    case IDC_REPLACE_CANCEL:
      return kReplaceResultCancel;
    case IDC_REPLACE_NO_TO_ALL:
      return kReplaceResultNoToAll;
  }
  return 0;
}

// The icon shown in both icon controls is the shell's copy, destroyed once here.
void EndReplaceDialog(HWND dialog, int result) {
  HICON icon = reinterpret_cast<HICON>(
      SendDlgItemMessageA(dialog, IDC_REPLACE_OLD_ICON, STM_GETICON, 0, 0));
  if (icon != nullptr)
    DestroyIcon(icon);
  EndDialog(dialog, result);
}

INT_PTR CALLBACK ReplaceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, IDD_REPLACEFILE);
  if (message == WM_INITDIALOG) {
    OnReplaceInit(dialog, reinterpret_cast<const ReplaceDialogData *>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND)
    return FALSE;
  int result = ReplaceResultOfButton(LOWORD(wParam));
  if (result == 0)
    return FALSE;
  EndReplaceDialog(dialog, result);
  return TRUE;
}

// ---- RENAMEDLG ----

// Room for the new name: kMaxRenameLength characters and the terminator.
constexpr int kRenameTextSize = kMaxRenameLength + 1;

void OnRenameInit(HWND dialog, const char *fileName) {
  SetDlgItemTextA(dialog, IDC_RENAME_OLD_NAME, fileName);
  SetDlgItemTextA(dialog, IDC_RENAME_NEW_NAME, fileName);
}

void OnRenameOk(HWND dialog) {
  GetDlgItemTextA(dialog, IDC_RENAME_NEW_NAME, DialogData<char>(dialog), kRenameTextSize);
  EndDialog(dialog, kPromptOk);
}

INT_PTR CALLBACK RenameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, IDD_RENAME);
  if (message == WM_INITDIALOG) {
    KeepDialogData(dialog, lParam);
    OnRenameInit(dialog, reinterpret_cast<const char *>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND)
    return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      OnRenameOk(dialog);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, kPromptCancel);
      return TRUE;
  }
  return FALSE;
}

INT_PTR RunDialog(const char *templateName, HWND owner, DLGPROC procedure, void *data) {
  return DialogBoxParamA(DialogModule(), templateName, owner, procedure,
                         reinterpret_cast<LPARAM>(data));
}

// Sizes beyond 32 bits, which FormatNumber cannot take: its grouping for the leading
// part, then further groups of three with the separator it uses (read from how it
// writes 1000).
void FormatLargeNumber(uint64 value, char *out) {
  if (value <= 0xFFFFFFFFu) {
    FormatNumber(static_cast<uint32>(value), out);
    return;
  }
  FormatLargeNumber(value / 1000, out);
  char thousand[20];
  FormatNumber(1000, thousand);
  char group[8];
  int last = static_cast<int>(value % 1000);
  if (StrLen(thousand) == 5)
    FormatText(group, sizeof(group), "%c%03d", thousand[1], last);
  else
    FormatText(group, sizeof(group), "%03d", last);
  StrCat(out, group);
}

}  // namespace

// Sizes of 4 GB and more are shown whole rather than by their low 32 bits.
void FormatSizeText(uint64 size, char *out) {
  char number[40];
  FormatLargeNumber(size, number);
  FormatText(out, 64, "%s %s", number, LoadText(IDS_BYTES));
}

INT_PTR RunPasswordDialog(HWND owner, const char *fileName, char *password) {
  PasswordDialogData data = {fileName, password};
  return RunDialog(IDD_GETPASSWORD, owner, PasswordDialogProc, &data);
}

INT_PTR RunNextVolumeDialog(HWND owner, char *volumeName) {
  return RunDialog(IDD_ASKNEXTVOL, owner, NextVolumeDialogProc, volumeName);
}

INT_PTR RunReplaceDialog(HWND owner, const char *fileName, uint64 newSize, uint32 newDosTime) {
  ReplaceDialogData data = {fileName, newSize, newDosTime};
  return RunDialog(IDD_REPLACEFILE, owner, ReplaceDialogProc, &data);
}

INT_PTR RunRenameDialog(HWND owner, char *fileName) {
  return RunDialog(IDD_RENAME, owner, RenameDialogProc, fileName);
}
