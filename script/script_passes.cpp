// One pass over the script: every line is read, its name looked up in the command
// table, and the command carried out when it belongs to the pass. The commands that
// only set options live here; those that act on the system are in
// script/installer_actions.h.
#include "platform/memory.h"
#include "platform/strings.h"
#include "run/installer_state.h"
#include "script/installer_actions.h"
#include "script/script_parser.h"
#include "ui/script_window.h"

namespace {

// The commands in lookup order; the first name equal without regard to case wins.
enum ScriptCommand {
  kCommandDelete,
  kCommandText,
  kCommandTitle,
  kCommandPath,
  kCommandSilent,
  kCommandOverwrite,
  kCommandSetup,
  kCommandTempMode,
  kCommandLicense,
  kCommandPresetup,
  kCommandExtSign,
  kCommandShortcut,
  kCommandSavePath,
  kCommandCount,
  kCommandNone = kCommandCount,
};

const char *const kCommandNames[kCommandCount] = {
    "Delete", "Text",     "Title",    "Path",    "Silent",   "Overwrite", "Setup",
    "TempMode", "License", "Presetup", "ExtSign", "Shortcut", "SavePath",
};

// The buffers of one pass: the line (which ends up holding the name), its value and
// the six parameters split from the value.
struct ScriptLine {
  char name[kScriptLineSize];
  char value[kScriptLineSize];
  char params[kScriptParamCount][kScriptLineSize];
  bool hasValue;
  const char *next;  // the line after this one, where a text block starts
};

ScriptCommand LookUpCommand(const char *name) {
  for (int i = 0; i < kCommandCount; i++)
    if (StrIComp(name, kCommandNames[i]) == 0) return static_cast<ScriptCommand>(i);
  return kCommandNone;
}

void SplitParams(ScriptLine &line) {
  const char *pos = line.value;
  for (int i = 0; i < kScriptParamCount; i++) pos = NextParam(pos, line.params[i]);
}

// Appends piece to displayText, with "<br>" between pieces. When the text cannot grow,
// the piece is dropped and the text so far is kept.
void AppendDisplayText(const char *piece) {
  char *old = installerState.displayText;
  const char *separator = old != nullptr ? "<br>" : "";
  size_t oldLength = old != nullptr ? StrLen(old) : 0;
  size_t size = oldLength + StrLen(separator) + StrLen(piece) + 1;
  char *grown = static_cast<char *>(Realloc(old, size));
  if (grown == nullptr) return;
  if (old == nullptr) grown[0] = 0;
  StrCat(grown, separator);
  StrCat(grown, piece);
  installerState.displayText = grown;
}

void TextCommand(const ScriptLine &line) {
  if (line.hasValue) {
    AppendDisplayText(line.value);
    return;
  }
  char *block = ReadTextBlock(line.next);
  if (block == nullptr) return;
  AppendDisplayText(block);
  Free(block);
}

void SilentCommand(const char *value) {
  if (installerState.silentMode == 1) return;
  installerState.silentMode = IsDigit(static_cast<byte>(value[0])) ? value[0] - '0' : 2;
}

void OverwriteCommand(const char *value) {
  switch (value[0]) {
    case 0:
    case '1':
      installerState.overwriteAll = true;
      installerState.skipAll = false;
      break;
    case '0':
      installerState.overwriteAll = false;
      installerState.skipAll = false;
      break;
    case '2':
      installerState.overwriteAll = false;
      installerState.skipAll = true;
      break;
    default:
      break;
  }
}

void LicenseCommand(HWND dialog, const ScriptLine &line) {
  if (line.value[0] != 0) SetWindowCaption(dialog, line.value);
  char *block = ReadTextBlock(line.next);
  if (block == nullptr) return;
  Free(installerState.licenseText);
  installerState.licenseText = block;
}

void ShortcutCommand(const ScriptLine &line) {
  const char *params[kScriptParamCount];
  for (int i = 0; i < kScriptParamCount; i++) params[i] = line.params[i];
  ShortcutAction(params);
}

// Carries out the command when it belongs to the pass. False when the pass must stop
// (the TempMode question was declined: the dialog is ending).
bool RunCommand(ScriptCommand command, HWND dialog, ScriptLine &line, ScriptPhase phase) {
  switch (command) {
    case kCommandDelete:
      if (phase == PhaseDelete) DeleteByMask(line.value);
      break;
    case kCommandText:
      if (phase == PhaseDialog) TextCommand(line);
      break;
    case kCommandTitle:
      if (phase == PhaseDialog) SetWindowCaption(dialog, line.value);
      break;
    case kCommandPath:
      if (phase == PhaseDialog) PathAction(dialog, line.value);
      break;
    case kCommandSilent:
      SilentCommand(line.value);
      break;
    case kCommandOverwrite:
      OverwriteCommand(line.value);
      break;
    case kCommandSetup:
      if (phase == PhaseSetup) RunProgram(line.value, false);
      break;
    case kCommandTempMode:
      if (phase == PhaseOptions) {
        installerState.tempMode = true;
        if (installerState.silentMode == 0) installerState.silentMode = 2;
      } else if (phase == PhaseTempFolder) {
        TempModeAction(dialog, line.value, line.params[0], line.params[1]);
        if (installerState.tempModeDeclined) return false;
      }
      break;
    case kCommandLicense:
      if (phase == PhaseLicense) LicenseCommand(dialog, line);
      break;
    case kCommandPresetup:
      if (phase == PhasePresetup) RunProgram(line.value, true);
      break;
    case kCommandShortcut:
      if (phase == PhaseShortcuts) ShortcutCommand(line);
      break;
    case kCommandSavePath:
      if (phase == PhaseOptions) installerState.savePathEnabled = true;
      break;
    case kCommandExtSign:
    case kCommandNone:
      break;
  }
  return true;
}

}  // namespace

// The buffers (about 28 KB) come from the heap: the passes run inside dialog message
// handling, deep in the system's stack. Without memory the pass does nothing.
void ExecuteScript(HWND dialog, const char *script, ScriptPhase phase) {
  if (script == nullptr) return;
  ScriptLine *line = static_cast<ScriptLine *>(Alloc(sizeof(ScriptLine)));
  if (line == nullptr) return;
  const char *pos = script;
  while ((line->next = ReadScriptLine(pos, line->name, line->value, &line->hasValue)) !=
         nullptr) {
    pos = line->next;
    SplitParams(*line);
    if (!RunCommand(LookUpCommand(line->name), dialog, *line, phase)) break;
  }
  Free(line);
}
