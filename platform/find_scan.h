// The scan step behind FindFile (platform/find.h), one implementation per backend
// (platform/win32/find_win32.cpp, platform/posix/find_posix.cpp), and the parts of it
// that both share.
#pragma once

#include "platform/find.h"

// Starts a scan of mask (handle INVALID_HANDLE_VALUE) or continues one, and fills fd
// with the entry found. Returns the handle of the scan, or INVALID_HANDLE_VALUE when
// nothing was found: fd->error is then set unless the failure only means that there
// are no (further) entries, and a failed continuation leaves its handle open for
// FindScanClose. The masks: the wide one is used on the NT family, the narrow one
// otherwise; either may be empty and is then made from the other.
HANDLE FindScanStep(HANDLE handle, const char *mask, const wchar *maskW, FindData *fd);
void FindScanClose(HANDLE handle);

// The fields that follow from the system's description of an entry: sizes, times and
// the empty nameW of a name of plain characters. nameW must be filled already.
void FillFoundEntry(FindData *fd, uint32 sizeHigh, uint32 sizeLow, uint32 attributes,
                    const FILETIME &creation, const FILETIME &access, const FILETIME &write,
                    bool wideNameDecides);

// out = the folder part of mask followed by found; false when it does not fit.
bool ReplaceNamePart(const char *mask, const char *found, char *out);
bool ReplaceNamePartW(const wchar *mask, const wchar *found, wchar *out);
