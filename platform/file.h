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

  // Names: the wide name is used when the system is of the NT family and nameW is not
  // empty (UseWideName, platform/system_version.h), else the narrow one. A File holds one
  // handle: Open closes the old one once the new one is open, Create closes it first.

  // Opens an existing file for reading (and writing when update).
  bool Open(const char *name, const wchar *nameW = nullptr, bool update = false,
            bool shared = false);
  // Open without update or sharing; on failure reports "Cannot open %s".
  bool OpenOrReport(const char *name, const wchar *nameW);
  // Creates or empties a file for reading and writing.
  bool Create(const char *name, const wchar *nameW = nullptr);
  // Create; on failure records exit code 9 and reports "Cannot create %s".
  bool CreateOrReport(const char *name, const wchar *nameW);
  // Closes the handle (true when none is open); false if the system refused, which
  // with reportErrors set ends the program. Every call counts in closeCount.
  bool Close();
  // Closes and deletes a file made by Create, if allowDelete; else false and nothing
  // happens.
  bool Delete();
  // Bytes read (0 at end of file; a short count is not an error), or -1 on failure
  // when reportErrors is clear (with it set a failure ends the program).
  int Read(void *data, int size);
  // One system read; a failed read of more than 20000 bytes from a device is tried
  // once more with 20000 bytes. -1 on failure; never reports.
  int DirectRead(void *data, int size);
  // The next byte, or 0 when none could be read.
  byte ReadByte();
  // Writes the whole buffer, asking Retry/Cancel on failure (Cancel ends the program
  // with exit code 5). With reportErrors clear a failure is ignored.
  void Write(const void *data, int size);
  // Moves the position; a negative offset from FILE_CURRENT or FILE_END is made an
  // absolute position first. True on a closed File. Never reports.
  bool RawSeek(int64 offset, int method);
  // RawSeek; a failure with reportErrors set ends the program.
  void Seek(int64 offset, int method);
  // The position; -1 on failure when reportErrors is clear.
  int64 Tell();
  // The length; the position is kept.
  int64 FileLength();
  // Ends the file at the current position.
  bool Truncate();
  // Gives the file its final length and returns to position 0.
  void Prealloc(int64 length);
  // Sets the times that are present (pointer not null, year not 0); the others stay.
  void SetOpenFileTime(const TimeStamp *modification, const TimeStamp *creation = nullptr,
                       const TimeStamp *access = nullptr);
  // Sets the attributes by the stored name (so it works after Close).
  bool SetAttributes(uint32 attributes);
  // True for a character device or a pipe.
  bool IsDevice();
  bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

  // Closes every registered file, deleting created ones; used by the fatal stop.
  // Nothing in it reports an error or ends the program. False when a file could not
  // be closed or deleted (a created file with allowDelete clear stays open and on disk).
  static bool CloseAll();

  HANDLE handle = INVALID_HANDLE_VALUE;
  bool isCreated = false;
  bool allowDelete = true;
  bool reportErrors = true;
  bool openShared = false;
  char fileName[1024] = {};
  wchar fileNameW[1024] = {};
  uint32 closeCount = 0;

 private:
  void StoreNames(const char *name, const wchar *nameW);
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
