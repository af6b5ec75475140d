// Delete: removes old files and folders of an earlier installation from the
// destination before the new files are extracted.
#include "platform/file_system.h"
#include "platform/find.h"
#include "platform/format.h"
#include "platform/path_names.h"
#include "platform/strings.h"
#include "platform/system_version.h"
#include "script/installer_actions.h"
#include "script/script_system.h"

namespace {

// Numbers tried for the ".<n>.tmp" name of a file in use.
constexpr int kMaxAsideNumber = 10000;

// Whether the value names something inside the current directory: not empty, no
// leading separator, no drive or stream (':'), and no component that leads up (".."
// and the dot-and-blank forms the system takes for it). Every byte '\' or '/' counts as
// a separator, also a trail byte: that finds every component the system would see.
bool StaysInside(const char *value) {
  if (value[0] == 0 || IsPathDiv(value[0]) || StrChr(value, ':') != nullptr) return false;
  for (const char *p = value;; p++) {
    const char *end;
    if (IsParentReference(p, &end)) return false;
    if (*end == 0) return true;
    p = end;
  }
}

// Moves an entry that cannot be deleted out of the way, to "<name>.<n>.tmp" with the
// first free n, and on the NT family has the system delete it at the next restart.
void MoveAside(const FindData &entry) {
  bool wide = entry.nameW[0] != 0;
  for (int n = 0; n < kMaxAsideNumber; n++) {
    char aside[kNameBufferSize];
    wchar asideW[kNameBufferSize];
    if (StrLen(entry.name) + 16 >= sizeof(aside)) return;
    FormatText(aside, sizeof(aside), "%s.%d.tmp", entry.name, n);
    if (wide) {
      if (WcsLen(entry.nameW) + 16 >= kNameBufferSize) return;
      WcsCpy(asideW, entry.nameW);
      char suffix[32];
      wchar suffixW[32];
      FormatText(suffix, sizeof(suffix), ".%d.tmp", n);
      CharToWide(suffix, suffixW, 32);
      WcsCat(asideW, suffixW);
    }
    const wchar *asideName = wide ? asideW : nullptr;
    if (FileExist(aside, asideName)) continue;
    if (!script_system::MoveName(entry.name, wide ? entry.nameW : nullptr, aside, asideName))
      return;
    if (WinNtVersion() != 0) script_system::DeleteAtRestart(aside, asideName);
    return;
  }
}

// Whether the current directory is a root ("C:\", "\\server\share\"), where folders
// matched by a wildcard are left alone.
bool IsRootFolder(const char *current) {
  char root[kNameBufferSize];
  GetPathRoot(current, root, sizeof(root));
  AddEndSlash(root, sizeof(root));
  size_t length = StrLen(current);
  return !(length >= 4 && length > StrLen(root));
}

}  // namespace

void DeleteByMask(const char *value) {
  if (!StaysInside(value)) return;
  char current[kNameBufferSize];
  if (!script_system::GetCurrentFolder(current, sizeof(current))) return;
  char mask[kNameBufferSize];
  StrCpy(mask, current);
  if (!AddEndSlash(mask, sizeof(mask)) || StrLen(mask) + StrLen(value) >= sizeof(mask)) return;
  StrCat(mask, value);
  bool atRoot = IsRootFolder(current);

  FindFile find;
  find.SetMask(mask);
  FindData entry;
  while (find.Next(&entry)) {
    const wchar *nameW = entry.nameW[0] != 0 ? entry.nameW : nullptr;
    SetFileAttr(entry.name, nameW, 0);
    if (entry.isDir && WinNtVersion() != 4) {
      if (atRoot && IsWildcard(value, nullptr)) return;
      script_system::DeleteTree(entry.name, nameW);
    }
    if (!FileExist(entry.name, nameW)) continue;
    if (DelFile(entry.name, nameW)) continue;
    MoveAside(entry);
  }
}
