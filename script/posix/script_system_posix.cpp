// Host backend of the script's system calls. The host has no registry, no shell and no
// restart-time deletion: the remembered destinations are a table in memory for the
// life of the process, the programs folder comes from the environment variable
// ProgramFilesDir, programs are started with posix_spawnp, and the shell's
// notifications are left out. Names pass through HostFileName ('\' becomes '/').
#include <errno.h>
#include <ftw.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/host_names.h"
#include "script/script_system.h"

extern char **environ;

namespace script_system {

namespace {

bool CopyFits(char *dest, size_t size, const char *src) {
  size_t length = strlen(src);
  if (length >= size) return false;
  memcpy(dest, src, length + 1);
  return true;
}

// The remembered destinations of this process.
struct SavedValue {
  char name[1024];
  char data[1024];
  bool used;
};
SavedValue savedValues[32];

SavedValue *FindSaved(const char *valueName) {
  for (SavedValue &value : savedValues)
    if (value.used && strcasecmp(value.name, valueName) == 0) return &value;
  return nullptr;
}

int RemoveEntry(const char *path, const struct stat *, int type, struct FTW *) {
  return type == FTW_DP ? rmdir(path) : unlink(path);
}

}  // namespace

// As the system does it: %NAME% of a defined variable is replaced, anything else
// (an unknown name, a lone '%') stays as written.
bool ExpandEnvironment(const char *src, char *dest, size_t destSize) {
  size_t length = 0;
  auto put = [&](const char *text, size_t n) {
    if (length + n >= destSize) return false;
    memcpy(dest + length, text, n);
    length += n;
    return true;
  };
  while (*src != 0) {
    const char *close = src[0] == '%' ? strchr(src + 1, '%') : nullptr;
    if (close != nullptr && close > src + 1) {
      char name[1024];
      size_t nameLength = static_cast<size_t>(close - src - 1);
      const char *found = nullptr;
      if (nameLength < sizeof(name)) {
        memcpy(name, src + 1, nameLength);
        name[nameLength] = 0;
        found = getenv(name);
      }
      if (found != nullptr) {
        if (!put(found, strlen(found))) return false;
        src = close + 1;
        continue;
      }
      // Not defined: the '%' stays and the closing one may open the next reference.
    }
    if (!put(src, 1)) return false;
    src++;
  }
  dest[length] = 0;
  return true;
}

bool ReadProgramFilesFolder(char *folder, size_t size) {
  const char *value = getenv("ProgramFilesDir");
  return value != nullptr && CopyFits(folder, size, value);
}

bool ReadSavedDestination(const char *valueName, char *data, size_t size) {
  const SavedValue *value = FindSaved(valueName);
  return value != nullptr && CopyFits(data, size, value->data);
}

bool WriteSavedDestination(const char *valueName, const char *data) {
  SavedValue *value = FindSaved(valueName);
  for (size_t i = 0; value == nullptr && i < sizeof(savedValues) / sizeof(savedValues[0]); i++)
    if (!savedValues[i].used) value = &savedValues[i];
  if (value == nullptr || !CopyFits(value->name, sizeof(value->name), valueName) ||
      !CopyFits(value->data, sizeof(value->data), data))
    return false;
  value->used = true;
  return true;
}

void DeleteSavedDestination(const char *valueName) {
  SavedValue *value = FindSaved(valueName);
  if (value != nullptr) value->used = false;
}

bool GetTempFolder(char *path, size_t size) {
  const char *folder = getenv("TMPDIR");
  if (folder == nullptr || folder[0] == 0) folder = "/tmp";
  return CopyFits(path, size, folder);
}

bool GetCurrentFolder(char *path, size_t size) {
  return getcwd(path, size) != nullptr;
}

bool SetCurrentFolder(const char *path) {
  char buffer[kHostNameBufferSize];
  const char *name = HostFileName(path, nullptr, buffer);
  return name != nullptr && chdir(name) == 0;
}

// Depth first and physical: links are removed, never followed.
bool DeleteTree(const char *name, const wchar *nameW) {
  char buffer[kHostNameBufferSize];
  const char *path = HostFileName(name, nameW, buffer);
  if (path == nullptr || path[0] == 0) return false;
  struct stat info;
  if (lstat(path, &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return unlink(path) == 0;
  return nftw(path, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

bool MoveName(const char *from, const wchar *fromW, const char *to, const wchar *toW) {
  char fromBuffer[kHostNameBufferSize];
  char toBuffer[kHostNameBufferSize];
  const char *source = HostFileName(from, fromW, fromBuffer);
  const char *target = HostFileName(to, toW, toBuffer);
  if (source == nullptr || target == nullptr) return false;
  struct stat info;
  if (lstat(target, &info) == 0) return false;  // MoveFile never replaces
  return rename(source, target) == 0;
}

void DeleteAtRestart(const char *, const wchar *) {}

// The parameters are split at blanks and tabs only: there is no shell here to take
// quotes apart.
bool StartProgram(const ProgramLaunch &launch, HANDLE *process) {
  *process = nullptr;
  char file[kHostNameBufferSize];
  if (HostFileName(launch.file, nullptr, file) == nullptr) return false;
  char parameters[4096];
  if (!CopyFits(parameters, sizeof(parameters), launch.parameters)) return false;
  char *argv[64];
  int argc = 0;
  argv[argc++] = file;
  for (char *p = strtok(parameters, " \t"); p != nullptr && argc < 63; p = strtok(nullptr, " \t"))
    argv[argc++] = p;
  argv[argc] = nullptr;
  pid_t pid;
  if (posix_spawnp(&pid, file, nullptr, nullptr, argv, environ) != 0) return false;
  *process = reinterpret_cast<HANDLE>(static_cast<intptr_t>(pid));
  return true;
}

void WaitForProgram(HANDLE process) {
  pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(process));
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void CloseProgram(HANDLE process) {
  // A program not waited for is reaped without blocking, if it has ended.
  pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(process));
  int status;
  waitpid(pid, &status, WNOHANG);
}

void PauseMilliseconds(uint32 milliseconds) {
  struct timespec delay = {static_cast<time_t>(milliseconds / 1000),
                           static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

void NotifyFolderChanged(const char *) {}

}  // namespace script_system
