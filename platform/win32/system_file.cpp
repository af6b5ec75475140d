// Win32 backend of the file primitives: CreateFileW or CreateFileA, ReadFile,
// WriteFile, SetFilePointer, SetEndOfFile, SetFileTime, GetFileType, DeleteFileW/A
// and SetFileAttributesW/A.
#include "platform/system_file.h"

namespace {

// Implements the primitives of platform/system_file.h with direct system calls: a non-null nameW
// selects the W call, otherwise the A call with name, and each BOOL result becomes a bool. Reads
// and writes are synchronous and copy out the system's byte count even when the call fails. Wide
// only reinterprets the 16-bit wchar as LPCWSTR.
LPCWSTR Wide(const wchar *name) { return reinterpret_cast<LPCWSTR>(name); }

}  // namespace

HANDLE SystemOpenFile(const char *name, const wchar *nameW, bool update, bool shareWrite) {
  DWORD access = GENERIC_READ | (update ? GENERIC_WRITE : 0);
  // Others may always read the file; they may write it only with shareWrite, and without update
  // this handle itself cannot write.
  DWORD share = FILE_SHARE_READ | (shareWrite ? FILE_SHARE_WRITE : 0);
  if (nameW != nullptr)
    return CreateFileW(Wide(nameW), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  return CreateFileA(name, access, share, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                     nullptr);
}

HANDLE SystemCreateFile(const char *name, const wchar *nameW) {
  if (nameW != nullptr)
    return CreateFileW(Wide(nameW), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       CREATE_ALWAYS, 0, nullptr);
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                     CREATE_ALWAYS, 0, nullptr);
}

bool SystemCloseFile(HANDLE handle) { return CloseHandle(handle) != FALSE; }

bool SystemReadFile(HANDLE handle, void *data, uint32 size, uint32 *read) {
  DWORD count = 0;
  // count starts at 0 so that *read is defined even when ReadFile fails before setting it.
  BOOL ok = ReadFile(handle, data, size, &count, nullptr);
  *read = count;
  return ok != FALSE;
}

bool SystemWriteFile(HANDLE handle, const void *data, uint32 size, uint32 *written) {
  DWORD count = 0;
  BOOL ok = WriteFile(handle, data, size, &count, nullptr);
  *written = count;
  return ok != FALSE;
}

// SetFilePointer with the high part: 0xFFFFFFFF is also a valid low part, so only
// together with an error code it means failure.
bool SystemSeekFile(HANDLE handle, int64 offset, int method, int64 *position) {
  // The low 32 bits go as the offset and the high ones through high, which SetFilePointer
  // overwrites with the new position's high part: 0x100000010 gives high 1 and low 0x10.
  LONG high = static_cast<LONG>(offset >> 32);
  DWORD low = SetFilePointer(handle, static_cast<LONG>(offset), &high, static_cast<DWORD>(method));
  // A low part of 0xFFFFFFFF with NO_ERROR is a real position, such as 4 GiB minus 1.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
    *position = -1;
    return false;
  }
  *position = static_cast<int64>((static_cast<uint64>(static_cast<DWORD>(high)) << 32) | low);
  return true;
}

bool SystemTruncateFile(HANDLE handle) { return SetEndOfFile(handle) != FALSE; }

bool SystemSetFileTimes(HANDLE handle, const FILETIME *creation, const FILETIME *access,
                        const FILETIME *modification) {
  return SetFileTime(handle, creation, access, modification) != FALSE;
}

bool SystemIsDevice(HANDLE handle) {
  DWORD type = GetFileType(handle);
  // Disk files and FILE_TYPE_UNKNOWN, the result for a handle the system cannot classify, give
  // false.
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

bool SystemDeleteFile(const char *name, const wchar *nameW) {
  if (nameW != nullptr) return DeleteFileW(Wide(nameW)) != FALSE;
  return DeleteFileA(name) != FALSE;
}

bool SystemSetFileAttributes(const char *name, const wchar *nameW, uint32 attributes) {
  if (nameW != nullptr) return SetFileAttributesW(Wide(nameW), attributes) != FALSE;
  return SetFileAttributesA(name, attributes) != FALSE;
}
