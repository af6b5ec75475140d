// The system calls of the installer script, one implementation per backend:
// script/win32/ (registry, shell, processes, COM shell links) and script/posix/ (the
// host: what maps sensibly, see each function). Names are narrow (ANSI code page) with
// an optional wide form; the Win32 backend picks the call by UseWideName.
//
// None of them reports anything: results are for the caller to act on or pass over.
#pragma once

#include "platform/system_types.h"

namespace script_system {

// %NAME% references of src expanded from the environment into dest (destSize bytes);
// unknown names stay as written. False when the result does not fit.
bool ExpandEnvironment(const char *src, char *dest, size_t destSize);

// The programs folder: the value "ProgramFilesDir" of the system's CurrentVersion key
// in HKLM. Host: the environment variable ProgramFilesDir. False when it cannot be
// read or does not fit in size bytes.
bool ReadProgramFilesFolder(char *folder, size_t size);

// The string value valueName of HKCU "Software\Zoxpak SFX" into data (size bytes,
// always terminated). False when the key or a string value of that name is missing.
// Host: a table in memory for the life of the process (the host has no registry).
bool ReadSavedDestination(const char *valueName, char *data, size_t size);
// Creates or opens the key and stores data (with its terminator) as the string value
// valueName. False when that fails.
bool WriteSavedDestination(const char *valueName, const char *data);
// Removes the value (tests clean up with it).
void DeleteSavedDestination(const char *valueName);

// The system's temporary folder (GetTempPath; host: TMPDIR or /tmp) into path (size
// bytes). False when there is none or it does not fit.
bool GetTempFolder(char *path, size_t size);

bool GetCurrentFolder(char *path, size_t size);
bool SetCurrentFolder(const char *path);

// Deletes a file or a folder with everything in it, silently, without confirmation
// and not to the recycle bin; links inside are removed, never followed. True when
// nothing is left of it.
bool DeleteTree(const char *name, const wchar *nameW);
// Renames a file or folder; false when the new name exists or the rename fails.
bool MoveName(const char *from, const wchar *fromW, const char *to, const wchar *toW);
// Schedules the deletion of a file at the next restart (NT family; host: nothing).
void DeleteAtRestart(const char *name, const wchar *nameW);

// A program or document to hand to the shell.
struct ProgramLaunch {
  const char *file;
  const char *parameters;  // may be empty
  const char *verb;        // null for the default verb
  bool noErrorUi;          // the shell shows no error message of its own
};
// Starts it; true when the shell took it. *process receives the process to wait for,
// or null when the shell gave none (a document opened in a running program).
// Host: posix_spawnp of the file with the parameters split at blanks; no verbs.
bool StartProgram(const ProgramLaunch &launch, HANDLE *process);
// Waits until the process has ended: first until it is idle (at most 2000 ms), then
// polling every 100 ms and taking one waiting message off the queue, undispatched,
// each time (the dialog is hidden meanwhile and must not react).
void WaitForProgram(HANDLE process);
void CloseProgram(HANDLE process);
void PauseMilliseconds(uint32 milliseconds);

// Tells the shell that a folder's contents changed (host: nothing).
void NotifyFolderChanged(const char *folder);

}  // namespace script_system
