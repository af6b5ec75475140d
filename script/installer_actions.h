// The script commands that act on the system: the default destination (Path) and its
// memory in the registry (SavePath), the temporary-folder mode (TempMode), programs run
// before extraction and after installation (Presetup, Setup), removal of old files
// (Delete) and shell links (Shortcut). None of them reports a failure or changes the
// exit code: what cannot be done is passed over.
//
// The system calls behind them are in script/script_system.h (Win32 and host backends);
// the dialog they touch is reached through ui/script_window.h.
#pragma once

#include "platform/system_types.h"
#include "script/script_parser.h"

// ---- Path and SavePath -------------------------------------------------------------

// Path: computes the destination from value (ComputeDestination), keeps it as
// installerState.scriptDestination, lets LoadSavedDestination replace it, shows it in
// the destination field of dialog and adds it to the field's list.
void PathAction(HWND dialog, const char *value);
// The destination a Path value names, into destination (1024 bytes): ".\rest" is
// relative, "\..." and "X:..." are taken as they are, anything else goes below the
// programs folder. One leading quote, and a quote that is the last character, are
// dropped. A result that would not fit is cut at 1023 bytes.
void ComputeDestination(const char *value, char *destination);

// The registry value name for a destination (1024 bytes): ':', '\' and '/' become '%'.
void SavedPathValueName(const char *destination, char *valueName);
// With savePathEnabled: replaces destination (1024 bytes) by the one remembered for it.
void LoadSavedDestination(char *destination);
// With savePathEnabled and a script destination: remembers chosen under the value
// name made from installerState.scriptDestination.
void SaveDestination(const char *chosen);

// ---- TempMode ----------------------------------------------------------------------

// TempMode in its PhaseTempFolder pass: asks the question of value (unless silent from
// the command line; "question@title" or "question,title" with \n for line breaks), and
// on Yes creates a new, empty folder "ZoxSFX<n>" under the temporary path and puts its
// name into the destination field. Any other answer sets tempModeDeclined and
// cancelState 1 and ends the dialog with 1. value (kScriptLineSize bytes) is changed.
void TempModeAction(HWND dialog, char *value, const char *param1, const char *param2);
// Creates the temporary folder: the first "<temp path>ZoxSFX<n>" that CreateDirectory
// makes new (an existing name is never reused). Its name goes to folder (1024 bytes)
// and is remembered for RemoveTempFolder. False when none could be made.
bool CreateTempFolder(char *folder);
// The folder made by CreateTempFolder, or "" when none was made.
const char *TempFolderPath();
// Deletes the folder made by CreateTempFolder with all its contents, and only that
// folder; leaves the current directory first when it lies inside it. Nothing when the
// user declined or no folder was made.
void RemoveTempFolder();

// ---- Presetup and Setup ------------------------------------------------------------

// A program command split into the file to run (pointing into the command buffer) and
// its parameters ("" when there are none).
struct ProgramCommand {
  char *file;
  char parameters[kScriptLineSize];
};
// Splits command (changed in place): a quoted file name may hold blanks, otherwise the
// first blank ends it; "name/switch" is split before the '/' only when the text before
// the '/' names an existing file (or one with ".exe" added), so that a path written
// with '/' stays one name.
void SplitProgramCommand(char *command, ProgramCommand *result);
// Runs the command of a Setup (presetup false) or Presetup (true) line, with the
// installer's own command-line tail appended. command is a kScriptLineSize buffer and
// is changed. Presetup, and any program in temporary mode, is waited for with the start
// dialog hidden. A command that with the tail would exceed 4095 characters is not run.
void RunProgram(char *command, bool presetup);

// ---- Delete ------------------------------------------------------------------------

// Deletes the files and folders matching value (a name or wildcard mask relative to the
// current directory, which is the destination). Read-only attributes are cleared; a
// file that cannot be deleted is moved to "<name>.<n>.tmp" and, on the NT family,
// deleted at the next restart. A value that is absolute or climbs out of the
// destination ("..") deletes nothing.
void DeleteByMask(const char *value);

// ---- Shortcut ----------------------------------------------------------------------

// The special folder for the kind letter of the first parameter: 'P' programs menu (2),
// 'S' start menu (11), 'T' startup (7), anything else the desktop folder (16).
int ShortcutFolderId(const char *kind);
// Splits a Shortcut target (kScriptLineSize bytes, changed in place) into the program
// and its arguments (kScriptLineSize bytes; "" for none): "quoted name" args, or an
// unquoted text cut at the last blank or '/' before which an existing file is named.
void SplitShortcutTarget(char *target, char *arguments);
// Shortcut: creates the link described by the six parameters (kind, target, subfolder,
// description, link name, icon file) in the special folder. No link is made when the
// shell cannot name the special folder.
void ShortcutAction(const char *const params[6]);
// The path of a special folder (CSIDL) into folder (1024 bytes); false (and folder "")
// when the shell cannot name it.
bool GetSpecialFolder(char *folder, int csidl);
// Saves a shell link at linkName to fullTarget, with the target's folder as working
// folder; description, arguments and iconFile may be null. True when it was saved.
bool CreateShortcut(const char *fullTarget, const char *linkName, const char *description,
                    const char *arguments, const char *iconFile);
