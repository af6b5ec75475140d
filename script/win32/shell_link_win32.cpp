// Win32 backend of the shell links: the special folders from the shell and the link
// object through COM (IShellLinkA and IPersistFile), an in-process server of the
// system's shell.
#include "platform/system_types.h"

#include <objidl.h>
#include <shlobj.h>

#include "platform/path_names.h"
#include "platform/strings.h"
#include "script/installer_actions.h"

// Empties folder first, so on any failure the caller is left with an empty string; a shell folder
// with no file-system path also returns false.
bool GetSpecialFolder(char *folder, int csidl) {
  folder[0] = 0;
  LPITEMIDLIST items = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, csidl, &items) != S_OK || items == nullptr)
    return false;
  char path[MAX_PATH + 1];
  bool found = SHGetPathFromIDListA(items, path) != FALSE;
  IMalloc *shellMalloc = nullptr;
  if (SHGetMalloc(&shellMalloc) == S_OK && shellMalloc != nullptr) {
    // The item list is freed through the shell's allocator whether or not a path was found.
    shellMalloc->Free(items);
    shellMalloc->Release();
  }
  if (!found || path[0] == 0) return false;
  StrCpy(folder, path);
  return true;
}

namespace {

// Sets the link's properties and saves it; the caller owns link.
bool SaveLink(IShellLinkA *link, const char *fullTarget, const char *linkName,
              const char *description, const char *arguments, const char *iconFile) {
  if (FAILED(link->SetPath(fullTarget))) return false;
  link->SetDescription(description != nullptr ? description : "");
  if (iconFile != nullptr) link->SetIconLocation(iconFile, 0);
  if (arguments != nullptr) link->SetArguments(arguments);
  char folder[1024];
  // fullTarget is under 1024 characters (CreateShortcut checks), so it fits; the link's working
  // directory becomes the target's folder.
  StrCpy(folder, fullTarget);
  RemoveNameFromPath(folder);
  if (folder[0] != 0) link->SetWorkingDirectory(folder);

  WCHAR wideName[MAX_PATH];
  // A name longer than MAX_PATH wide characters makes the conversion fail, so no link is saved.
  if (MultiByteToWideChar(CP_ACP, 0, linkName, -1, wideName, MAX_PATH) == 0) return false;
  IPersistFile *file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))) ||
      file == nullptr)
    return false;
  bool saved = SUCCEEDED(file->Save(wideName, TRUE));
  file->Release();
  return saved;
}

}  // namespace

bool CreateShortcut(const char *fullTarget, const char *linkName, const char *description,
                    const char *arguments, const char *iconFile) {
  // Keeps the copy into SaveLink's 1024-byte buffer in range.
  if (StrLen(fullTarget) >= 1024) return false;
  HRESULT init = CoInitialize(nullptr);
  IShellLinkA *link = nullptr;
  bool saved = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void **>(&link))) &&
      link != nullptr) {
    saved = SaveLink(link, fullTarget, linkName, description, arguments, iconFile);
    link->Release();
  }
  // S_FALSE (COM already set up on this thread) also counts as success and must be matched by
  // CoUninitialize; a failed CoInitialize is not.
  if (SUCCEEDED(init)) CoUninitialize();
  return saved;
}
