// BrowseForFolder and BrowseForFile over the shell's folder dialog and the common
// open-file dialog.
#include "ui/win32/browse.h"

#include <cderr.h>
#include <commdlg.h>
#include <shlobj.h>

#include "platform/path_names.h"
#include "platform/strings.h"
#include "run/installer_state.h"
#include "ui/prompts.h"
#include "ui/text.h"

namespace {

// File-system folders only, in the new (resizable) dialog style.
constexpr UINT kFolderFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
static_assert(kFolderFlags == 0x41, "folder dialog flags");

// The path must exist; the current directory stays as it is; no read-only box; the
// dialog does not try to create the file.
constexpr DWORD kOpenFileFlags =
    OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
static_assert(kOpenFileFlags == 0x1080C, "open-file dialog flags");

// Room for a filter entry named by the pattern itself (twice the longest name) and
// the catch-all entry.
constexpr size_t kFilterListSize = 2 * kPromptNameSize + 512;

// Adds text and its NUL at *used, keeping room for the list's final NUL.
bool AddFilterText(char *list, size_t listSize, size_t *used, const char *text) {
  size_t length = StrLen(text) + 1;
  if (*used + length + 1 > listSize)
    return false;
  MemCpy(list + *used, text, length);
  *used += length;
  return true;
}

HINSTANCE ProgramModule() {
  HINSTANCE module = installerState.moduleInstance;
  return module != nullptr ? module : GetModuleHandleA(nullptr);
}

}  // namespace

size_t MakeFileFilter(const char *pattern, char *list, size_t listSize) {
  size_t used = 0;
  if (pattern != nullptr) {
    size_t kept = used;
    if (!AddFilterText(list, listSize, &used, pattern) ||
        !AddFilterText(list, listSize, &used, pattern))
      used = kept;
  }
  size_t kept = used;
  if (!AddFilterText(list, listSize, &used, LoadText(IDS_ALL_FILES)) ||
      !AddFilterText(list, listSize, &used, "*"))
    used = kept;
  list[used] = 0;
  return used + 1;
}

bool BrowseForFolder(HWND owner, const char *title, char *output) {
  IMalloc *shellAllocator = nullptr;
  if (FAILED(SHGetMalloc(&shellAllocator)) || shellAllocator == nullptr)
    return false;
  char displayName[MAX_PATH];
  BROWSEINFOA info;
  MemSet(&info, 0, sizeof(info));
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = kFolderFlags;
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  bool chosen = false;
  if (item != nullptr) {
    chosen = SHGetPathFromIDListA(item, output) != FALSE;
    shellAllocator->Free(item);
  }
  shellAllocator->Release();
  return chosen;
}

// The structure size of the version-4 dialog, which every system in the family takes.
bool BrowseForFile(HWND owner, const char *title, char *fileName, const char *pattern) {
  char filter[kFilterListSize];
  MakeFileFilter(pattern, filter, sizeof(filter));
  char currentFolder[kPromptNameSize];
  currentFolder[0] = 0;
  OPENFILENAMEA dialog;
  MemSet(&dialog, 0, sizeof(dialog));
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  dialog.hwndOwner = owner;
  dialog.hInstance = ProgramModule();
  dialog.lpstrFilter = filter;
  dialog.lpstrFile = fileName;
  dialog.nMaxFile = kPromptNameSize;
  dialog.lpstrTitle = title;
  dialog.Flags = kOpenFileFlags;
  if (PointToName(fileName) == fileName &&
      GetCurrentDirectoryA(sizeof(currentFolder), currentFolder) < sizeof(currentFolder))
    dialog.lpstrInitialDir = currentFolder;
  if (GetOpenFileNameA(&dialog))
    return true;
  // A name the dialog cannot take (a wildcard, a bad character): start empty.
  if (CommDlgExtendedError() != FNERR_INVALIDFILENAME)
    return false;
  fileName[0] = 0;
  return GetOpenFileNameA(&dialog) != FALSE;
}
