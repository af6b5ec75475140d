// The shell's pickers: a folder for the destination, a file for a missing volume.
#pragma once

#include "platform/system_types.h"

// The shell's folder dialog over owner with title; file-system folders only, in the
// new dialog style. output (MAX_PATH bytes at least) receives the chosen folder.
// False when the user cancels or the folder has no file-system path.
bool BrowseForFolder(HWND owner, const char *title, char *output);

// The open-file dialog over owner with title. fileName (1024 bytes) gives the name to
// start from and receives the chosen file. The filters are pattern (when not null)
// and "All files" (*). True when a file was chosen.
bool BrowseForFile(HWND owner, const char *title, char *fileName, const char *pattern);

// The filter list of BrowseForFile: pairs of name and pattern, each NUL-terminated,
// and an empty string at the end. A pattern too long for the list is left out.
// Returns the list's length, the final NUL included.
size_t MakeFileFilter(const char *pattern, char *list, size_t listSize);
