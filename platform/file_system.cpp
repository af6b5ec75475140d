// File-system operations by name: the rules shared by both backends (which name form
// is used, creating a path folder by folder, keeping a read-only attribute across a
// change of times); the system calls are in platform/*/file_system_*.cpp.
#include "platform/file_system.h"

#include "platform/charset.h"
#include "platform/file_system_calls.h"
#include "platform/path_names.h"
#include "platform/strings.h"
#include "platform/system_version.h"

namespace {

const wchar *WideOrNull(const wchar *nameW) { return UseWideName(nameW) ? nameW : nullptr; }

// MakeDir for a prefix of the walked path: the wide prefix of `units` units when the
// wide path is walked, and the narrow prefix of as many characters (narrowBytes bytes),
// or, when the narrow path ended earlier, the wide prefix converted.
void MakePrefix(const char *path, size_t narrowBytes, bool narrowEnded, const wchar *pathW,
                size_t units) {
  if (units >= kNameBufferSize) return;
  if (narrowBytes >= kNameBufferSize) {
    if (pathW == nullptr) return;
    narrowEnded = true;  // An over-long narrow path: take the wide prefix converted.
  }
  char prefix[kNameBufferSize];
  wchar prefixW[kNameBufferSize];
  if (pathW != nullptr) {
    MemCpy(prefixW, pathW, units * sizeof(wchar));
    prefixW[units] = 0;
  }
  if (pathW != nullptr && narrowEnded) {
    if (!WideToChar(prefixW, prefix, sizeof(prefix))) prefix[0] = 0;
  } else {
    MemCpy(prefix, path, narrowBytes);
    prefix[narrowBytes] = 0;
  }
  (void)MakeDir(prefix, pathW != nullptr ? prefixW : nullptr, 0);
}

}  // namespace

bool FileExist(const char *name, const wchar *nameW) {
  return GetFileAttr(name, nameW) != INVALID_FILE_ATTRIBUTES;
}

uint32 GetFileAttr(const char *name, const wchar *nameW) {
  return fs_calls::ReadAttributes(name, WideOrNull(nameW));
}

bool SetFileAttr(const char *name, const wchar *nameW, uint32 attributes) {
  return fs_calls::WriteAttributes(name, WideOrNull(nameW), attributes);
}

bool ClearFileAttr(const char *name, const wchar *nameW) { return SetFileAttr(name, nameW, 0); }

bool IsDir(uint32 attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DelFile(const char *name, const wchar *nameW) {
  return fs_calls::Remove(name, WideOrNull(nameW));
}

void ConvertNameToFull(const char *name, char *out, size_t outSize) {
  if (outSize == 0) return;
  char full[kNameBufferSize];
  if (fs_calls::FullName(name, full, sizeof(full)) && StrLen(full) < outSize) {
    StrCpy(out, full);
  } else if (out != name) {
    StrNCpy(out, name, outSize - 1);
    out[outSize - 1] = 0;
  }
}

MakeDirResult MakeDir(const char *name, const wchar *nameW, uint32 attributes) {
  MakeDirResult result = fs_calls::MakeFolder(name, WideOrNull(nameW));
  if (result == MakeDirResult::kCreated) SetFileAttr(name, nameW, attributes);
  return result;
}

void CreatePath(const char *path, const wchar *pathW, bool skipLastName) {
  bool wide = pathW != nullptr && pathW[0] != 0;
  if (!wide && path[0] == 0) return;
  const char *s = path;
  size_t units = 0;
  // The narrow position steps by characters and the wide index by units, in step.
  for (size_t position = 0; position < kNameBufferSize; position++) {
    bool narrowEnded = *s == 0;
    if (wide ? pathW[units] == 0 : narrowEnded) break;
    bool separator = wide ? pathW[units] == '\\' : (*s == '\\' && CharNextDbcs(s) == s + 1);
    if (separator)
      MakePrefix(path, static_cast<size_t>(s - path), narrowEnded, wide ? pathW : nullptr, units);
    units++;
    s = CharNextDbcs(s);
  }
  if (skipLastName) return;
  bool endsInSeparator = wide ? IsPathDiv(*PointToLastCharW(pathW)) : IsPathDiv(*PointToLastChar(path));
  if (!endsInSeparator) (void)MakeDir(path, wide ? pathW : nullptr, 0);
}

void SetFileTimeByName(const char *name, const wchar *nameW, const TimeStamp *modification,
                       const TimeStamp *creation, const TimeStamp *access) {
  if (WinNtVersion() == 0) return;
  FILETIME times[3];
  const FILETIME *given[3] = {nullptr, nullptr, nullptr};
  const TimeStamp *stamps[3] = {creation, access, modification};
  bool any = false;
  for (int i = 0; i < 3; i++) {
    if (stamps[i] == nullptr || !stamps[i]->IsSet()) continue;
    stamps[i]->GetFileTime(&times[i]);
    given[i] = &times[i];
    any = true;
  }
  if (!any) return;
  uint32 attributes = GetFileAttr(name, nameW);
  bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  if (readOnly) ClearFileAttr(name, nameW);
  fs_calls::SetTimes(name, WideOrNull(nameW), given[0], given[1], given[2]);
  if (readOnly) SetFileAttr(name, nameW, attributes);
}
