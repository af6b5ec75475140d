// Win32 backend of the file-system operations: exactly the system calls, wide or ANSI
// as the caller chose (a non-null nameW selects the wide call).
#include "platform/file_system_calls.h"

#include "platform/strings.h"

namespace {

// Each fs_calls function that takes a name pair calls the W system function when nameW is not null
// and the A function with name otherwise, with no retry and no fallback between the two, and turns
// the system's BOOL or error code into a bool or a MakeDirResult; W only reinterprets the 16-bit
// wchar as the system's wchar_t for the W calls.
const wchar_t *W(const wchar *s) { return reinterpret_cast<const wchar_t *>(s); }

}  // namespace

namespace fs_calls {

uint32 ReadAttributes(const char *name, const wchar *nameW) {
  // A failure comes back as INVALID_FILE_ATTRIBUTES, passed through unchanged.
  return nameW != nullptr ? GetFileAttributesW(W(nameW)) : GetFileAttributesA(name);
}

bool WriteAttributes(const char *name, const wchar *nameW, uint32 attributes) {
  BOOL done = nameW != nullptr ? SetFileAttributesW(W(nameW), attributes)
                               : SetFileAttributesA(name, attributes);
  return done != FALSE;
}

bool Remove(const char *name, const wchar *nameW) {
  BOOL done = nameW != nullptr ? DeleteFileW(W(nameW)) : DeleteFileA(name);
  return done != FALSE;
}

MakeDirResult MakeFolder(const char *name, const wchar *nameW) {
  BOOL done = nameW != nullptr ? CreateDirectoryW(W(nameW), nullptr)
                               : CreateDirectoryA(name, nullptr);
  if (done) return MakeDirResult::kCreated;
  // Read right after the call so nothing overwrites it: a missing parent folder gives
  // kPathMissing; every other error, an existing folder among them, gives kFailed.
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return MakeDirResult::kPathMissing;
  return MakeDirResult::kFailed;
}

bool SetTimes(const char *name, const wchar *nameW, const FILETIME *creation,
              const FILETIME *access, const FILETIME *modification) {
  // Backup semantics let a folder be opened too.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // OPEN_EXISTING never creates the file, and the share flags let it open while other handles read
  // or write it.
  HANDLE handle =
      nameW != nullptr
          ? CreateFileW(W(nameW), GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS, nullptr)
          : CreateFileA(name, GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BOOL done = SetFileTime(handle, creation, access, modification);
  // The handle is closed whether or not SetFileTime worked; its result was taken first.
  CloseHandle(handle);
  return done != FALSE;
}

bool FullName(const char *name, char *out, size_t outSize) {
  char full[1024];
  char *filePart;
  DWORD length = GetFullPathNameA(name, sizeof(full), full, &filePart);
  // On success length excludes the terminator, so length >= sizeof(full) means it did not fit, and
  // length < outSize leaves out room for length + 1 bytes.
  if (length == 0 || length >= sizeof(full) || length >= outSize) return false;
  MemCpy(out, full, length + 1);
  return true;
}

}  // namespace fs_calls
