// Host backend of the file primitives over POSIX descriptors; the descriptor is kept
// in the HANDLE (INVALID_HANDLE_VALUE is -1 either way).
//
// Differences from Windows, chosen to keep the callers' view the same:
//   - Names reach the system through HostFileName (platform/posix/host_names.h): the
//     wide name in UTF-8 when there is one, and '/' for the program's separator '\'.
//   - There are no share modes: shareWrite has no effect.
//   - Opening a directory fails, as CreateFile does without backup semantics.
//   - A write is repeated over the part the system did not take, so that it either
//     writes the whole buffer or fails with the count written so far, as WriteFile.
//   - Only the access and modification times can be set; there is no creation time.
//   - Attributes are set as SetFileAttr sets them (platform/file_system.h): only
//     FILE_ATTRIBUTE_READONLY means anything.
//   - A character device, a FIFO and a socket count as devices.
//   - Deleting removes files (and symbolic links) only, as DeleteFile does: never a
//     directory, a device node, a FIFO or a socket, so that a created File that was
//     opened on /dev/null, say, cannot remove the device when its output is discarded.
#include "platform/system_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system_calls.h"
#include "platform/posix/host_names.h"

namespace {

int Descriptor(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

HANDLE ToHandle(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }

// The name as the host's file system takes it (platform/posix/host_names.h), or null
// with ENAMETOOLONG when it does not fit.
const char *SystemName(const char *name, const wchar *nameW, char *buffer) {
  const char *path = HostFileName(name, nameW, buffer);
  if (path == nullptr) errno = ENAMETOOLONG;
  return path;
}

HANDLE OpenDescriptor(const char *name, const wchar *nameW, int flags) {
  char buffer[kHostNameBufferSize];
  const char *path = SystemName(name, nameW, buffer);
  if (path == nullptr) return INVALID_HANDLE_VALUE;
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return INVALID_HANDLE_VALUE;
  }
  return ToHandle(fd);
}

}  // namespace

HANDLE SystemOpenFile(const char *name, const wchar *nameW, bool update, bool) {
  return OpenDescriptor(name, nameW, update ? O_RDWR : O_RDONLY);
}

HANDLE SystemCreateFile(const char *name, const wchar *nameW) {
  return OpenDescriptor(name, nameW, O_RDWR | O_CREAT | O_TRUNC);
}

bool SystemCloseFile(HANDLE handle) { return close(Descriptor(handle)) == 0; }

bool SystemReadFile(HANDLE handle, void *data, uint32 size, uint32 *read) {
  ssize_t count;
  do {
    count = ::read(Descriptor(handle), data, size);
  } while (count < 0 && errno == EINTR);
  *read = count > 0 ? static_cast<uint32>(count) : 0;
  return count >= 0;
}

bool SystemWriteFile(HANDLE handle, const void *data, uint32 size, uint32 *written) {
  const byte *bytes = static_cast<const byte *>(data);
  uint32 done = 0;
  while (done < size) {
    ssize_t count = write(Descriptor(handle), bytes + done, size - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count == 0) errno = ENOSPC;
      *written = done;
      return false;
    }
    done += static_cast<uint32>(count);
  }
  *written = done;
  return true;
}

bool SystemSeekFile(HANDLE handle, int64 offset, int method, int64 *position) {
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  off_t result = lseek(Descriptor(handle), static_cast<off_t>(offset), whence);
  *position = result;
  return result >= 0;
}

bool SystemTruncateFile(HANDLE handle) {
  off_t position = lseek(Descriptor(handle), 0, SEEK_CUR);
  return position >= 0 && ftruncate(Descriptor(handle), position) == 0;
}

bool SystemSetFileTimes(HANDLE handle, const FILETIME *, const FILETIME *access,
                        const FILETIME *modification) {
  if (access == nullptr && modification == nullptr) return true;
  timespec times[2] = {HostTimespec(access), HostTimespec(modification)};
  return futimens(Descriptor(handle), times) == 0;
}

bool SystemIsDevice(HANDLE handle) {
  struct stat info;
  if (fstat(Descriptor(handle), &info) != 0) return false;
  return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

bool SystemDeleteFile(const char *name, const wchar *nameW) {
  char buffer[kHostNameBufferSize];
  const char *path = SystemName(name, nameW, buffer);
  struct stat info;
  if (path == nullptr || lstat(path, &info) != 0) return false;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    errno = EPERM;
    return false;
  }
  return unlink(path) == 0;
}

bool SystemSetFileAttributes(const char *name, const wchar *nameW, uint32 attributes) {
  return fs_calls::WriteAttributes(name, nameW, attributes);
}
