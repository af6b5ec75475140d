// FreeShortNameAlias on Windows: a wanted name such as LONGFI~1.TXT may exist only as
// the short alias of a file with a long name. Moving that file away and back makes the
// system give it a new alias (the old one is taken by a placeholder meanwhile), so the
// wanted name becomes free and the other file keeps its content and long name.
//
// The temporary name and the placeholder are narrow names only; the moves use
// MoveFileA, the one system call of this file.
#include "extract/output_file.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/find.h"
#include "platform/path_names.h"
#include "platform/strings.h"

namespace {

// Temporary names "rtmp0", "rtmp123", "rtmp246"... below 10,000 in the wanted name's
// folder: the first under which nothing exists goes into out. False when all exist.
bool MakeTemporaryName(const char *name, char *out) {
  char folder[kNameBufferSize];
  GetFilePath(name, folder, sizeof(folder));
  for (int number = 0; number < 10000; number += 123) {
    char part[16];
    SPrintf(part, "rtmp%d", number);
    if (StrLen(folder) + StrLen(part) >= kNameBufferSize) return false;
    StrCpy(out, folder);
    StrCat(out, part);
    if (!FileExist(out, nullptr)) return true;
  }
  return false;
}

}  // namespace

bool FreeShortNameAlias(const char *name, const wchar *nameW) {
  FindData found;
  if (!FindFile::FastFind(name, nameW, &found)) return false;
  const char *foundName = PointToName(found.name);
  if (foundName[0] == 0 || found.shortName[0] == 0) return false;
  // A file whose name is its own short name has no separate alias to move.
  if (StrIComp(foundName, found.shortName) == 0) return false;
  // The wanted name is the other file's real name: a genuine clash.
  if (StrIComp(PointToName(name), found.shortName) != 0) return false;

  char temporary[kNameBufferSize];
  if (!MakeTemporaryName(name, temporary)) return false;
  char longName[kNameBufferSize];
  GetFilePath(name, longName, sizeof(longName));
  if (StrLen(longName) + StrLen(foundName) >= sizeof(longName)) return false;
  StrCat(longName, foundName);

  if (!MoveFileA(longName, temporary)) return false;
  // Holds the alias while the other file comes back, so that it gets a new one.
  File placeholder;
  bool holding = !FileExist(name, nullptr) && placeholder.Create(name, nullptr);
  bool movedBack = MoveFileA(temporary, longName) != 0;
  if (holding) placeholder.Delete();
  // Never leave the other file under the temporary name: without the placeholder the
  // move back can only meet its own old alias.
  if (!movedBack) MoveFileA(temporary, longName);
  return true;
}
