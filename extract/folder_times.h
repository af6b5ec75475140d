// The modification times of the folders an extraction made or reused, set at the
// end of the run: writing a file into a folder changes the folder's time, so a time
// set when the folder is made would not survive its contents. Set last, in reverse
// order of the folders' entries, a folder's time is set after every folder inside it
// (an archive stores a folder before its contents), and nothing changes it after.
#pragma once

#include "platform/array.h"
#include "platform/time_stamp.h"

class FolderTimes {
 public:
  // Keeps the folder's names (narrow, and wide when nameW is not empty) and time.
  // False when memory ran out; nothing is kept then.
  [[nodiscard]] bool Remember(const char *name, const wchar *nameW, const TimeStamp &mtime);
  // Sets every remembered time, the last folder first, and forgets them.
  void ApplyInReverse();

 private:
  struct Folder {
    size_t nameAt;   // offset in names
    size_t nameWAt;  // offset in namesW; kNoWideName when there is none
    TimeStamp mtime;
  };
  static constexpr size_t kNoWideName = static_cast<size_t>(-1);

  Array<char> names;
  Array<wchar> namesW;
  Array<Folder> folders;
};
