// Host backend of the file-system operations over POSIX calls. Names pass through
// HostFileName ('\' becomes '/', a wide name is used in UTF-8).
//
// Attributes: a folder has FILE_ATTRIBUTE_DIRECTORY, anything else
// FILE_ATTRIBUTE_ARCHIVE, and FILE_ATTRIBUTE_READONLY is added when the owner may not
// write. Setting FILE_ATTRIBUTE_READONLY clears every write permission of a file and
// clearing it gives the owner write permission back; as on Windows, a read-only
// attribute does not keep anyone from creating files in a folder, so folders keep
// their write permission. There is no creation time.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system_calls.h"
#include "platform/posix/host_names.h"
#include "platform/strings.h"

namespace {

// Appends the components of path to the normalised absolute path in out (which holds
// at least "/"), resolving "." and ".." by text as GetFullPathName does.
bool AppendComponents(char *out, size_t outSize, const char *path) {
  size_t length = StrLen(out);
  const char *p = path;
  while (*p != 0) {
    while (*p == '/') p++;
    const char *end = p;
    while (*end != 0 && *end != '/') end++;
    size_t n = static_cast<size_t>(end - p);
    if (n == 0 || (n == 1 && p[0] == '.')) {
      // nothing
    } else if (n == 2 && p[0] == '.' && p[1] == '.') {
      while (length > 1 && out[length - 1] != '/') length--;
      if (length > 1) length--;
      out[length] = 0;
    } else {
      bool needSlash = out[length - 1] != '/';
      if (length + needSlash + n + 1 > outSize) return false;
      if (needSlash) out[length++] = '/';
      MemCpy(out + length, p, n);
      length += n;
      out[length] = 0;
    }
    p = end;
  }
  // A name that ends in a separator keeps it.
  if (p != path && p[-1] == '/' && out[length - 1] != '/') {
    if (length + 2 > outSize) return false;
    out[length++] = '/';
    out[length] = 0;
  }
  return true;
}

}  // namespace

namespace fs_calls {

uint32 ReadAttributes(const char *name, const wchar *nameW) {
  char buffer[kHostNameBufferSize];
  const char *path = HostFileName(name, nameW, buffer);
  struct stat info;
  if (path == nullptr || path[0] == 0 || stat(path, &info) != 0) return INVALID_FILE_ATTRIBUTES;
  return HostAttributes(info.st_mode);
}

bool WriteAttributes(const char *name, const wchar *nameW, uint32 attributes) {
  char buffer[kHostNameBufferSize];
  const char *path = HostFileName(name, nameW, buffer);
  struct stat info;
  if (path == nullptr || path[0] == 0 || stat(path, &info) != 0) return false;
  mode_t mode = info.st_mode & 07777;
  if ((attributes & FILE_ATTRIBUTE_READONLY) && !S_ISDIR(info.st_mode))
    mode &= ~static_cast<mode_t>(0222);
  else
    mode |= S_IWUSR;
  return chmod(path, mode) == 0;
}

bool Remove(const char *name, const wchar *nameW) {
  char buffer[kHostNameBufferSize];
  const char *path = HostFileName(name, nameW, buffer);
  struct stat info;
  // DeleteFile removes files only.
  if (path == nullptr || lstat(path, &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return unlink(path) == 0;
}

MakeDirResult MakeFolder(const char *name, const wchar *nameW) {
  char buffer[kHostNameBufferSize];
  const char *path = HostFileName(name, nameW, buffer);
  if (path == nullptr || path[0] == 0) return MakeDirResult::kFailed;
  if (mkdir(path, 0777) == 0) return MakeDirResult::kCreated;
  return errno == ENOENT || errno == ENOTDIR ? MakeDirResult::kPathMissing
                                             : MakeDirResult::kFailed;
}

bool SetTimes(const char *name, const wchar *nameW, const FILETIME *,
              const FILETIME *access, const FILETIME *modification) {
  char buffer[kHostNameBufferSize];
  const char *path = HostFileName(name, nameW, buffer);
  if (path == nullptr || path[0] == 0) return false;
  if (access == nullptr && modification == nullptr) return true;
  timespec times[2] = {HostTimespec(access), HostTimespec(modification)};
  return utimensat(AT_FDCWD, path, times, 0) == 0;
}

bool FullName(const char *name, char *out, size_t outSize) {
  char buffer[kHostNameBufferSize];
  const char *path = HostFileName(name, nullptr, buffer);
  if (path == nullptr || path[0] == 0 || outSize < 2) return false;
  char full[kHostNameBufferSize];
  if (path[0] == '/') {
    StrCpy(full, "/");
  } else if (getcwd(full, sizeof(full)) == nullptr) {
    return false;
  }
  if (!AppendComponents(full, sizeof(full), path) || StrLen(full) >= outSize) return false;
  StrCpy(out, full);
  return true;
}

}  // namespace fs_calls
