// Presetup and Setup: a program (or a document) named by the script, run through the
// shell with the installer's own command-line parameters passed on.
//
// The file and its parameters go to the shell as two separate strings, and the file
// as one name: a destination or program folder with blanks in it is part of the name
// and can never make another program run.
#include "platform/charset.h"
#include "platform/file_system.h"
#include "platform/path_names.h"
#include "platform/strings.h"
#include "run/installer_state.h"
#include "script/installer_actions.h"
#include "script/script_parser.h"
#include "script/script_system.h"
#include "ui/script_window.h"

namespace {

// Pauses after starting a program that is not an ".exe": the shell may hand a
// document to another program that has not yet opened it.
constexpr uint32 kPauseSetupTempMode = 7000;
constexpr uint32 kPausePresetup = 200;
constexpr uint32 kPauseOther = 1000;

// Appends the command-line tail, with one blank unless it begins with one. False when
// the command would not fit: a cut command is not run.
bool AppendCommandLineTail(char *command) {
  const char *tail = installerState.commandLineTail;
  if (tail[0] == 0) return true;
  bool blank = tail[0] != ' ';
  if (StrLen(command) + (blank ? 1 : 0) + StrLen(tail) >= kScriptLineSize) return false;
  if (blank) StrCat(command, " ");
  StrCat(command, tail);
  return true;
}

// Whether the first length bytes of name name an existing file, as they are or with
// ".exe" added.
bool PrefixNamesFile(const char *name, size_t length) {
  char prefix[kNameBufferSize];
  if (length == 0 || length + 4 >= sizeof(prefix)) return false;
  MemCpy(prefix, name, length);
  prefix[length] = 0;
  if (FileExist(prefix, nullptr)) return true;
  StrCat(prefix, ".exe");
  return FileExist(prefix, nullptr);
}

void CopyParameters(ProgramCommand *result, const char *from) {
  StrNCpy(result->parameters, from, sizeof(result->parameters) - 1);
  result->parameters[sizeof(result->parameters) - 1] = 0;
}

}  // namespace

void SplitProgramCommand(char *command, ProgramCommand *result) {
  result->file = command[0] == '"' ? command + 1 : command;
  result->parameters[0] = 0;
  char *p = command;
  while (*p != 0) {
    if (*p == '"') {
      char *closing = StrChr(p + 1, '"');
      if (closing == nullptr) return;
      *closing = ' ';
      p = closing;
      continue;
    }
    if (*p == ' ') {
      *p = 0;
      CopyParameters(result, p + 1);
      return;
    }
    if (p[1] == '/' && PrefixNamesFile(result->file, static_cast<size_t>(p + 1 - result->file))) {
      CopyParameters(result, p + 1);
      p[1] = 0;
      return;
    }
    p++;
  }
}

// The retry after a refused start shows the shell's own error message and uses the
// file as written, without the opening quote: handing the shell a name with an
// unpaired quote could make it take a different program.
void RunProgram(char *command, bool presetup) {
  if (!AppendCommandLineTail(command)) return;
  ProgramCommand program;
  SplitProgramCommand(command, &program);
  if (program.file[0] == 0 || StrLen(program.file) >= kNameBufferSize) return;

  char file[kNameBufferSize];
  StrCpy(file, program.file);
  if (FileExist(file, nullptr)) {
    ConvertNameToFull(file, file, sizeof(file));
  } else if (presetup) {
    char withExe[kNameBufferSize];
    if (StrLen(file) + 4 >= sizeof(withExe)) return;
    StrCpy(withExe, file);
    StrCat(withExe, ".exe");
    if (!FileExist(withExe, nullptr)) return;
  }

  script_system::ProgramLaunch launch = {};
  launch.file = file;
  launch.parameters = program.parameters;
  launch.verb = CmpExt(program.file, "inf") ? "Install" : nullptr;
  launch.noErrorUi = true;
  HANDLE process = nullptr;
  if (!script_system::StartProgram(launch, &process)) {
    launch.file = program.file;
    launch.noErrorUi = false;
    if (!script_system::StartProgram(launch, &process)) return;
  }

  if (process != nullptr && (installerState.tempMode || presetup)) {
    HWND dialog = installerState.dialogWindow;
    bool hidden = HideDialogWhileWaiting(dialog);
    script_system::WaitForProgram(process);
    if (hidden) ShowDialogAfterWaiting(dialog);
  }
  if (process != nullptr) script_system::CloseProgram(process);

  if (!CmpExt(program.file, "exe")) {
    uint32 pause = presetup                   ? kPausePresetup
                   : installerState.tempMode ? kPauseSetupTempMode
                                             : kPauseOther;
    script_system::PauseMilliseconds(pause);
  }
}
