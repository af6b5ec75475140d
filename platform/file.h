// File: the program's one wrapper of a system file handle. Every byte read from the
// archive and written to an extracted file passes through a File. All open files
// are listed in one process-wide table so that a fatal error can close them all and
// delete the outputs still being written (CloseAll).
#pragma once

#include "platform/system_types.h"
#include "platform/time_stamp.h"

class File {
 public:
  File() = default;
  File(const File &) = delete;
  File &operator=(const File &) = delete;
  virtual ~File();

  // Opens an existing file for reading (and writing when update).
  bool Open(const char *name, const wchar *nameW = nullptr, bool update = false,
            bool shared = false);
  // Open without update or sharing; on failure reports "Cannot open %s".
  bool OpenOrReport(const char *name, const wchar *nameW);
  // Creates or empties a file for reading and writing.
  bool Create(const char *name, const wchar *nameW = nullptr);
  // Create; on failure records exit code 9 and reports "Cannot create %s".
  bool CreateOrReport(const char *name, const wchar *nameW);
  bool Close();
  // Closes and deletes a created file, if allowDelete.
  bool Delete();
  // Bytes read (0 at end of file), or -1 on failure when reportErrors is clear.
  int Read(void *data, int size);
  int DirectRead(void *data, int size);
  byte ReadByte();
  // Writes the whole buffer, asking Retry/Cancel on failure.
  void Write(const void *data, int size);
  bool RawSeek(int64 offset, int method);
  void Seek(int64 offset, int method);
  int64 Tell();
  int64 FileLength();
  bool Truncate();
  void Prealloc(int64 length);
  void SetOpenFileTime(const TimeStamp *modification, const TimeStamp *creation = nullptr,
                       const TimeStamp *access = nullptr);
  bool SetAttributes(uint32 attributes);
  bool IsDevice();
  bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

  // Closes every registered file, deleting created ones; used by the fatal stop.
  static bool CloseAll();

  HANDLE handle = INVALID_HANDLE_VALUE;
  bool isCreated = false;
  bool allowDelete = true;
  bool reportErrors = true;
  bool openShared = false;
  char fileName[1024] = {};
  wchar fileNameW[1024] = {};
  uint32 closeCount = 0;
};

// Remembers a file's position and seeks back to it when it goes out of scope, unless
// the file was closed in between.
class SavedPosition {
 public:
  explicit SavedPosition(File *file);
  ~SavedPosition();

 private:
  File *file;
  int64 position;
  uint32 closeCount;
};
