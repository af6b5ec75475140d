// File: the program's wrapper of a system file handle, with the process-wide table
// of open files. The decisions live here; the system calls are in the backends
// (platform/system_file.h).
#include "platform/file.h"

#include "platform/charset.h"
#include "platform/strings.h"
#include "platform/system_file.h"
#include "platform/system_version.h"
#include "run/error_handler.h"

namespace {

// Every open File, so that a fatal error can close them all (CloseAll). A File opened
// while all slots are taken works but stays out of the table.
constexpr int kMaxOpenFiles = 256;
File *openFiles[kMaxOpenFiles];
// Above 0 while CloseAll runs: a failed close then keeps its slot, so that CloseAll
// sees the failure.
int closeAllDepth;

// A console or pipe may refuse large reads; a failed read from one is tried once more
// with this size.
constexpr int kDeviceReadSize = 20000;

void Register(File *file) {
  for (File *slot : openFiles)
    if (slot == file) return;
  for (File *&slot : openFiles)
    if (slot == nullptr) {
      slot = file;
      return;
    }
}

void Unregister(File *file) {
  for (File *&slot : openFiles)
    if (slot == file) {
      slot = nullptr;
      return;
    }
}

// The wide name to give the system, or null when the narrow one must be used.
const wchar *WideForSystem(const wchar *nameW) { return UseWideName(nameW) ? nameW : nullptr; }

template <class Char>
void CopyName(Char *dest, const Char *src) {
  size_t i = 0;
  for (; i < kNameBufferSize - 1 && src[i] != 0; i++) dest[i] = src[i];
  dest[i] = 0;
}

}  // namespace

File::~File() {
  if (IsOpen()) {
    if (isCreated) Delete();
    // A created file kept by a clear allowDelete is closed here: the handle must not
    // outlive its object, nor the object stay in the table after it is gone.
    if (IsOpen()) Close();
  }
  Unregister(this);
}

// Stores the names of a successful Open or of a Create: nameW, or empty; name, or the
// ANSI form of nameW when there is no narrow name. Longer names are cut to the 1023
// characters of the buffers.
void File::StoreNames(const char *name, const wchar *nameW) {
  if (nameW != nullptr)
    CopyName(fileNameW, nameW);
  else
    fileNameW[0] = 0;
  if (name != nullptr)
    CopyName(fileName, name);
  else if (nameW != nullptr)
    WideToChar(nameW, fileName, sizeof(fileName));
  else
    fileName[0] = 0;
}

// A File holds one handle: when it is open already, the old handle is closed once the
// new one is open (Close counts it, so a SavedPosition of the old opening stays put).
bool File::Open(const char *name, const wchar *nameW, bool update, bool shared) {
  HANDLE opened =
      SystemOpenFile(NullToEmpty(name), WideForSystem(nameW), update, shared || openShared);
  isCreated = false;
  if (opened == INVALID_HANDLE_VALUE) return false;
  if (IsOpen()) Close();
  handle = opened;
  StoreNames(name, nameW);
  Register(this);
  return true;
}

bool File::OpenOrReport(const char *name, const wchar *nameW) {
  if (Open(name, nameW, false, false)) return true;
  char nameA[kNameBufferSize];
  if (name == nullptr) WideToChar(NullToEmpty(nameW), nameA, sizeof(nameA));
  ReportOpenError(name != nullptr ? name : nameA);
  return false;
}

bool File::Create(const char *name, const wchar *nameW) {
  if (IsOpen()) Close();
  handle = SystemCreateFile(NullToEmpty(name), WideForSystem(nameW));
  isCreated = true;
  StoreNames(name, nameW);
  if (IsOpen()) Register(this);
  return IsOpen();
}

bool File::CreateOrReport(const char *name, const wchar *nameW) {
  if (Create(name, nameW)) return true;
  SetErrorCode(kExitCreate);
  ReportCreateError(fileName);
  return false;
}

bool File::Close() {
  bool closed = true;
  if (IsOpen()) {
    closed = SystemCloseFile(handle);
    if (closed || closeAllDepth == 0) Unregister(this);
    handle = INVALID_HANDLE_VALUE;
  }
  closeCount++;
  if (!closed && reportErrors) CloseErrorExit(fileName);
  return closed;
}

// Only a file made by Create is ever deleted: Delete on a File opened for reading
// must not remove the user's file.
bool File::Delete() {
  if (!allowDelete || !isCreated) return false;
  if (IsOpen()) Close();
  return SystemDeleteFile(fileName, WideForSystem(fileNameW));
}

int File::DirectRead(void *data, int size) {
  if (size < 0) return -1;
  uint32 count = 0;
  if (SystemReadFile(handle, data, static_cast<uint32>(size), &count))
    return static_cast<int>(count);
  if (size > kDeviceReadSize && IsDevice()) return DirectRead(data, kDeviceReadSize);
  return -1;
}

int File::Read(void *data, int size) {
  int count = DirectRead(data, size);
  if (count == -1 && reportErrors) ReadErrorExit(fileName);
  return count;
}

byte File::ReadByte() {
  byte b = 0;
  Read(&b, 1);
  return b;
}

// WriteFile either writes the whole buffer or fails; after a failure that wrote part
// of it, Retry moves back over that part so that the buffer ends up written once.
void File::Write(const void *data, int size) {
  if (size <= 0) return;
  for (;;) {
    uint32 written = 0;
    if (SystemWriteFile(handle, data, static_cast<uint32>(size), &written)) return;
    if (!reportErrors) return;
    if (!AskRetryWrite(fileName)) WriteErrorExit(fileName);
    if (written > 0 && written < static_cast<uint32>(size)) Seek(Tell() - written, FILE_BEGIN);
  }
}

bool File::RawSeek(int64 offset, int method) {
  if (!IsOpen()) return true;
  if (offset < 0 && method != FILE_BEGIN) {
    offset += method == FILE_CURRENT ? Tell() : FileLength();
    method = FILE_BEGIN;
  }
  int64 position;
  return SystemSeekFile(handle, offset, method, &position);
}

void File::Seek(int64 offset, int method) {
  if (!RawSeek(offset, method) && reportErrors) SeekErrorExit(fileName);
}

int64 File::Tell() {
  int64 position;
  if (SystemSeekFile(handle, 0, FILE_CURRENT, &position)) return position;
  if (reportErrors) SeekErrorExit(fileName);
  return -1;
}

int64 File::FileLength() {
  SavedPosition saved(this);
  Seek(0, FILE_END);
  return Tell();
}

bool File::Truncate() { return SystemTruncateFile(handle); }

void File::Prealloc(int64 length) {
  if (!RawSeek(length, FILE_BEGIN)) return;
  Truncate();
  Seek(0, FILE_BEGIN);
}

void File::SetOpenFileTime(const TimeStamp *modification, const TimeStamp *creation,
                           const TimeStamp *access) {
  FILETIME times[3];
  const TimeStamp *stamps[3] = {creation, access, modification};
  const FILETIME *present[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; i++) {
    if (stamps[i] == nullptr || !stamps[i]->IsSet()) continue;
    stamps[i]->GetFileTime(&times[i]);
    present[i] = &times[i];
  }
  SystemSetFileTimes(handle, present[0], present[1], present[2]);
}

bool File::SetAttributes(uint32 attributes) {
  return SystemSetFileAttributes(fileName, WideForSystem(fileNameW), attributes);
}

bool File::IsDevice() { return IsOpen() && SystemIsDevice(handle); }

bool File::CloseAll() {
  bool success = true;
  closeAllDepth++;
  for (File *&slot : openFiles) {
    if (slot == nullptr) continue;
    File *file = slot;
    file->reportErrors = false;
    bool done = file->isCreated ? file->Delete() : file->Close();
    if (done)
      slot = nullptr;
    else
      success = false;
  }
  closeAllDepth--;
  return success;
}

// A SavedPosition of a closed File remembers nothing and never seeks.
SavedPosition::SavedPosition(File *file)
    : file(file), position(file->IsOpen() ? file->Tell() : -1), closeCount(file->closeCount) {}

SavedPosition::~SavedPosition() {
  if (position >= 0 && file->closeCount == closeCount) file->Seek(position, FILE_BEGIN);
}
