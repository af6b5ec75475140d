// Shortcut: a shell link in one of the user's special folders (desktop, start menu,
// programs menu, startup folder) pointing to a program of the installation.
#include "platform/charset.h"
#include "platform/file_system.h"
#include "platform/path_convert.h"
#include "platform/path_names.h"
#include "platform/strings.h"
#include "platform/upper_case.h"
#include "script/installer_actions.h"
#include "script/script_parser.h"
#include "script/script_system.h"

namespace {

constexpr int kCsidlPrograms = 2;
constexpr int kCsidlStartup = 7;
constexpr int kCsidlStartMenu = 11;
constexpr int kCsidlDesktopDirectory = 16;

// Appends src to dest (kNameBufferSize bytes); false when it does not fit.
bool Append(char *dest, const char *src) {
  if (StrLen(dest) + StrLen(src) >= kNameBufferSize) return false;
  StrCat(dest, src);
  return true;
}

const char *NullIfEmpty(const char *s) { return s[0] != 0 ? s : nullptr; }

// The link file name for the special folder: the folder, the subfolder (kept inside
// the special folder: drives, leading separators and parent references are dropped
// from it), then the link's name with ".lnk". linkFolder receives the folder part.
bool MakeLinkName(int csidl, const char *subfolder, const char *name, char *linkName,
                  char *linkFolder) {
  if (!GetSpecialFolder(linkName, csidl) || linkName[0] == 0 ||
      !AddEndSlash(linkName, kNameBufferSize))
    return false;
  if (subfolder[0] != 0) {
    if (StrLen(subfolder) >= kNameBufferSize) return false;
    char safe[kNameBufferSize];
    ConvertPath(subfolder, safe);
    if (safe[0] != 0 && (!Append(linkName, safe) || !AddEndSlash(linkName, kNameBufferSize)))
      return false;
  }
  StrCpy(linkFolder, linkName);
  if (!Append(linkName, PointToName(name))) return false;
  char *ext = GetExt(linkName);
  if (ext == nullptr || StrIComp(ext, ".lnk") != 0) return Append(linkName, ".lnk");
  return true;
}

}  // namespace

int ShortcutFolderId(const char *kind) {
  switch (UpperCaseChar(static_cast<byte>(kind[0]))) {
    case 'P':
      return kCsidlPrograms;
    case 'S':
      return kCsidlStartMenu;
    case 'T':
      return kCsidlStartup;
    default:
      return kCsidlDesktopDirectory;
  }
}

void SplitShortcutTarget(char *target, char *arguments) {
  arguments[0] = 0;
  if (target[0] == '"') {
    size_t length = StrLen(target);
    MemMove(target, target + 1, length);  // the text after the opening quote
    if (target[0] == 0) return;
    char *closing = StrChrDbcs(CharNextDbcs(target), '"');
    if (closing == nullptr) return;
    StrCpy(arguments, closing + 1);
    *closing = 0;
    return;
  }
  if (FileExist(target, nullptr)) return;
  char *cut = nullptr;
  for (char *p = target; *p != 0; p = CharNextDbcs(p)) {
    if (*p != ' ' && *p != '/') continue;
    char c = *p;
    *p = 0;
    bool exists = target[0] != 0 && FileExist(target, nullptr);
    *p = c;
    if (exists) cut = p;
  }
  if (cut == nullptr) return;
  const char *rest = cut;
  if (*rest == ' ') {
    while (*rest == ' ') rest++;
  }
  StrCpy(arguments, rest);
  *cut = 0;
}

// A special folder the shell cannot name gives no link: there is no sensible place for
// it.
void ShortcutAction(const char *const params[6]) {
  if (params[1][0] == 0 || StrLen(params[1]) >= kScriptLineSize) return;
  char target[kScriptLineSize];
  char arguments[kScriptLineSize];
  StrCpy(target, params[1]);
  SplitShortcutTarget(target, arguments);
  if (target[0] == 0 || StrLen(target) >= kNameBufferSize) return;

  char fullTarget[kNameBufferSize];
  ConvertNameToFull(target, fullTarget, sizeof(fullTarget));
  char linkName[kNameBufferSize];
  char linkFolder[kNameBufferSize];
  const char *name = params[4][0] != 0 ? params[4] : target;
  if (!MakeLinkName(ShortcutFolderId(params[0]), params[2], name, linkName, linkFolder))
    return;
  CreatePath(linkName, nullptr, true);
  (void)CreateShortcut(fullTarget, linkName, NullIfEmpty(params[3]), NullIfEmpty(arguments),
                       NullIfEmpty(params[5]));
  script_system::NotifyFolderChanged(linkFolder);
}
