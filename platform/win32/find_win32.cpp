// Win32 backend of the folder scan: FindFirstFileW/FindNextFileW on the NT family,
// FindFirstFileA/FindNextFileA otherwise.
#include "platform/charset.h"
#include "platform/find_scan.h"
#include "platform/system_version.h"

namespace {

// Advances a folder scan by one entry: an invalid handle starts it with FindFirstFile, any other
// continues it with FindNextFile. Entries for which ReplaceNamePart or the name conversion fails
// are skipped; the one kept fills FindData with the name in both widths, the short name, size,
// attributes and times. The wide path runs on the NT family and the ANSI path on 9x, and a mask
// that is empty in the chosen width is converted from the other one. The returned handle goes into
// the next step, and INVALID_HANDLE_VALUE ends the scan, with fd->error telling an error from the
// end.
const wchar_t *W(const wchar *s) { return reinterpret_cast<const wchar_t *>(s); }
const wchar *U(const wchar_t *s) { return reinterpret_cast<const wchar *>(s); }

// A failed FindFirstFile means "no entries" for these errors; any other is an error.
bool IsNothingFound(DWORD error, bool nt) {
  // Only on the NT family does ERROR_NO_MORE_FILES from FindFirstFile also count as an empty
  // folder.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         (nt && error == ERROR_NO_MORE_FILES);
}

template <class Data>
void Fill(FindData *fd, const Data &data, bool wideNameDecides) {
  FillFoundEntry(fd, data.nFileSizeHigh, data.nFileSizeLow, data.dwFileAttributes,
                 data.ftCreationTime, data.ftLastAccessTime, data.ftLastWriteTime,
                 wideNameDecides);
}

HANDLE StepWide(HANDLE handle, const char *mask, const wchar *maskW, FindData *fd) {
  wchar converted[kNameBufferSize];
  if (maskW[0] == 0) {
    // A mask that does not convert becomes empty rather than holding a partial conversion.
    if (!CharToWide(mask, converted, kNameBufferSize)) converted[0] = 0;
    maskW = converted;
  }
  WIN32_FIND_DATAW data;
  // True only when this call opened the handle; a handle passed in by the caller is never closed
  // here.
  bool started = false;
  for (;;) {
    if (handle == INVALID_HANDLE_VALUE) {
      handle = FindFirstFileW(W(maskW), &data);
      if (handle == INVALID_HANDLE_VALUE) {
        fd->error = !IsNothingFound(GetLastError(), true);
        return INVALID_HANDLE_VALUE;
      }
      started = true;
    } else if (!FindNextFileW(handle, &data)) {
      fd->error = GetLastError() != ERROR_NO_MORE_FILES;
      if (started) FindClose(handle);  // The caller never saw this handle.
      return INVALID_HANDLE_VALUE;
    }
    // Skipping goes round to FindNextFile with the same handle.
    if (!ReplaceNamePartW(maskW, U(data.cFileName), fd->nameW)) continue;
    if (!WideToChar(fd->nameW, fd->name, kNameBufferSize)) continue;
    // An unconvertible short name is left empty; the entry is still returned.
    if (!WideToChar(U(data.cAlternateFileName), fd->shortName, kNameBufferSize))
      fd->shortName[0] = 0;
    Fill(fd, data, true);
    return handle;
  }
}

HANDLE StepNarrow(HANDLE handle, const char *mask, const wchar *maskW, FindData *fd) {
  char converted[kNameBufferSize];
  if (mask[0] == 0) {
    if (!WideToChar(maskW, converted, kNameBufferSize)) converted[0] = 0;
    mask = converted;
  }
  WIN32_FIND_DATAA data;
  bool started = false;
  for (;;) {
    if (handle == INVALID_HANDLE_VALUE) {
      handle = FindFirstFileA(mask, &data);
      if (handle == INVALID_HANDLE_VALUE) {
        fd->error = !IsNothingFound(GetLastError(), false);
        return INVALID_HANDLE_VALUE;
      }
      started = true;
    } else if (!FindNextFileA(handle, &data)) {
      fd->error = GetLastError() != ERROR_NO_MORE_FILES;
      if (started) FindClose(handle);  // The caller never saw this handle.
      return INVALID_HANDLE_VALUE;
    }
    if (!ReplaceNamePart(mask, data.cFileName, fd->name)) continue;
    if (!CharToWide(fd->name, fd->nameW, kNameBufferSize)) fd->nameW[0] = 0;
    int i = 0;
    // At most 13 bytes are copied, so the short name with its terminator takes at most 14 bytes.
    for (; data.cAlternateFileName[i] != 0 && i < 13; i++)
      fd->shortName[i] = data.cAlternateFileName[i];
    fd->shortName[i] = 0;
    Fill(fd, data, false);
    return handle;
  }
}

}  // namespace

HANDLE FindScanStep(HANDLE handle, const char *mask, const wchar *maskW, FindData *fd) {
  // WinNtVersion is asked once and kept, so every step of a scan takes the same path.
  return WinNtVersion() != 0 ? StepWide(handle, mask, maskW, fd)
                             : StepNarrow(handle, mask, maskW, fd);
}

void FindScanClose(HANDLE handle) { FindClose(handle); }
