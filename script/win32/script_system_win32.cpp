// Win32 backend of the script's system calls: environment, registry, temporary path,
// the shell's file operation, moving files, and starting and waiting for programs.
// Every library used here is a system library linked by import (kernel32, advapi32,
// shell32, user32); nothing is loaded by name.
#include "platform/system_types.h"

#include <shellapi.h>
#include <shlobj.h>

#include "platform/strings.h"
#include "platform/system_version.h"
#include "script/script_system.h"

namespace script_system {

namespace {

const char kSavedPathKey[] = "Software\\Zoxpak SFX";
const char kWindowsVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

const wchar_t *W(const wchar *s) { return reinterpret_cast<const wchar_t *>(s); }

// A string value (REG_SZ) into data of size bytes, always terminated: the stored data
// need not end in a NUL.
bool ReadStringValue(HKEY root, const char *keyName, const char *valueName, char *data,
                     size_t size) {
  if (size < 2) return false;
  HKEY key;
  if (RegOpenKeyExA(root, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD length = static_cast<DWORD>(size - 1);
  LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(data),
                                 &length);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  data[length < size ? length : size - 1] = 0;
  return true;
}

}  // namespace

bool ExpandEnvironment(const char *src, char *dest, size_t destSize) {
  DWORD needed = ExpandEnvironmentStringsA(src, dest, static_cast<DWORD>(destSize));
  return needed != 0 && needed <= destSize;
}

bool ReadProgramFilesFolder(char *folder, size_t size) {
  return ReadStringValue(HKEY_LOCAL_MACHINE, kWindowsVersionKey, "ProgramFilesDir", folder, size);
}

bool ReadSavedDestination(const char *valueName, char *data, size_t size) {
  return ReadStringValue(HKEY_CURRENT_USER, kSavedPathKey, valueName, data, size);
}

bool WriteSavedDestination(const char *valueName, const char *data) {
  HKEY key;
  DWORD disposition;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSavedPathKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &key, &disposition) != ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(data),
                               static_cast<DWORD>(StrLen(data) + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

void DeleteSavedDestination(const char *valueName) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSavedPathKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  RegDeleteValueA(key, valueName);
  RegCloseKey(key);
}

bool GetTempFolder(char *path, size_t size) {
  DWORD length = GetTempPathA(static_cast<DWORD>(size), path);
  return length != 0 && length < size;
}

bool GetCurrentFolder(char *path, size_t size) {
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), path);
  return length != 0 && length < size;
}

bool SetCurrentFolder(const char *path) { return SetCurrentDirectoryA(path) != FALSE; }

// The shell's file operation takes a list of names ended by an empty one.
bool DeleteTree(const char *name, const wchar *nameW) {
  const FILEOP_FLAGS flags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  if (UseWideName(nameW)) {
    wchar list[1024 + 1];
    size_t length = WcsLen(nameW);
    if (length == 0 || length >= 1024) return false;
    WcsCpy(list, nameW);
    list[length + 1] = 0;
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = W(list);
    operation.fFlags = flags;
    SHFileOperationW(&operation);
    return GetFileAttributesW(W(nameW)) == INVALID_FILE_ATTRIBUTES;
  }
  char list[1024 + 1];
  size_t length = StrLen(name);
  if (length == 0 || length >= 1024) return false;
  StrCpy(list, name);
  list[length + 1] = 0;
  SHFILEOPSTRUCTA operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = list;
  operation.fFlags = flags;
  SHFileOperationA(&operation);
  return GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES;
}

bool MoveName(const char *from, const wchar *fromW, const char *to, const wchar *toW) {
  if (UseWideName(fromW) && UseWideName(toW)) return MoveFileW(W(fromW), W(toW)) != FALSE;
  return MoveFileA(from, to) != FALSE;
}

void DeleteAtRestart(const char *name, const wchar *nameW) {
  if (UseWideName(nameW))
    MoveFileExW(W(nameW), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  else
    MoveFileExA(name, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool StartProgram(const ProgramLaunch &launch, HANDLE *process) {
  *process = nullptr;
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_FLAG_DDEWAIT;
  if (launch.noErrorUi) info.fMask |= SEE_MASK_FLAG_NO_UI;
  info.lpVerb = launch.verb;
  info.lpFile = launch.file;
  info.lpParameters = launch.parameters;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) return false;
  *process = info.hProcess;
  return true;
}

// The messages taken off the queue are dropped on purpose: the hidden dialog must not
// act on clicks made while the program ran.
void WaitForProgram(HANDLE process) {
  WaitForInputIdle(process, 2000);
  while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
  }
}

void CloseProgram(HANDLE process) { CloseHandle(process); }

void PauseMilliseconds(uint32 milliseconds) { Sleep(milliseconds); }

void NotifyFolderChanged(const char *folder) {
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, folder, nullptr);
}

}  // namespace script_system
