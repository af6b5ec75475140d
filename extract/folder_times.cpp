/*
 * Packs the folder names end to end into two character arrays, keeping per folder only their
 * offsets and its time; ApplyInReverse walks the folders back to front, then empties all three
 * arrays.
 */
#include "extract/folder_times.h"

#include "platform/file_system.h"
#include "platform/strings.h"

bool FolderTimes::Remember(const char *name, const wchar *nameW, const TimeStamp &mtime) {
  Folder folder;
  // The offset is taken before Add grows names, so it points at the first byte of this name.
  folder.nameAt = names.size;
  size_t length = StrLen(name) + 1;
  if (!names.Add(length)) return false;
  MemCpy(&names[folder.nameAt], name, length);
  folder.nameWAt = kNoWideName;
  if (nameW != nullptr && nameW[0] != 0) {
    folder.nameWAt = namesW.size;
    size_t lengthW = WcsLen(nameW) + 1;
    if (!namesW.Add(lengthW)) return false;
    MemCpy(&namesW[folder.nameWAt], nameW, lengthW * sizeof(wchar));
  }
  folder.mtime = mtime;
  return folders.Push(folder);
}

void FolderTimes::ApplyInReverse() {
  // Counting down with i-- > 0 runs no iteration for an empty list.
  for (size_t i = folders.size; i-- > 0;) {
    const Folder &folder = folders[i];
    const wchar *nameW = folder.nameWAt == kNoWideName ? nullptr : &namesW[folder.nameWAt];
    SetFileTimeByName(&names[folder.nameAt], nameW, &folder.mtime, nullptr, nullptr);
  }
  folders.Reset();
  names.Reset();
  namesW.Reset();
}
