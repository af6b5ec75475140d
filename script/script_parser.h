// The installer script: the archive comment read as a small command language, and the
// passes that walk it. The script is never compiled: each pass reads the whole text
// again from its first line and carries out only the commands that belong to it.
//
// A line is "Name=value" or "Name" (names compared without regard to case, nothing
// trimmed); a value is split into up to six comma-separated parameters, with double
// quotes grouping and "" standing for one quote. Values have %NAME% environment
// references expanded. "Text" and "License" take the lines that follow as a text
// block, optionally in braces; those lines are also read as commands of their own.
#pragma once

#include "platform/system_types.h"

// The passes, numbered as the run names them; in the order of a run they are
// Options, Dialog, License, TempFolder, Presetup, Delete, Shortcuts, Setup.
enum ScriptPhase {
  PhaseDialog = 0,      // start dialog: Text, Title, Path
  PhaseTempFolder = 1,  // after the license: TempMode folder and question
  PhaseDelete = 2,      // Install: Delete, after Presetup
  PhaseLicense = 3,     // license dialog: License
  PhaseSetup = 4,       // end of the run, no dialog window: Setup
  PhasePresetup = 5,    // Install, before extraction: Presetup
  PhaseShortcuts = 6,   // Install, after extraction: Shortcut
  PhaseOptions = 7,     // right after reading: TempMode, SavePath
};

// Size of the line, value and parameter buffers: a line, a value after expansion and a
// parameter hold at most 4095 characters.
constexpr size_t kScriptLineSize = 4096;
// A text block holds at most 65,535 bytes; lines that do not fit are left out.
constexpr size_t kTextBlockSize = 65536;
// Parameters split from each value; anything after the sixth is ignored.
constexpr int kScriptParamCount = 6;

// Reads the comment of the archive joined to the program at modulePath into
// installerState.scriptText / scriptLength. No archive or no comment leaves no script
// (a missing archive is logged by the archive reader).
void ReadScriptFromArchive(const char *modulePath);

// Stores text (length bytes; a NUL inside ends the script there) as the script, the
// way ReadScriptFromArchive stores a comment. Frees an earlier script.
void SetScriptText(const char *text, size_t length);
// Frees the script at the end of the run; scriptLength becomes 0.
void FreeScript();

// One pass over the whole script with the given dialog window (may be null). A null
// script does nothing.
void ExecuteScript(HWND dialog, const char *script, ScriptPhase phase);

// Reads the line at pos into line (kScriptLineSize bytes). With a value buffer
// (kScriptLineSize bytes) the first '=' splits the line: line keeps the name, value
// receives the expanded rest and *hasValue (when given) becomes true. A LF ends a line;
// a CR ends it and takes the character after it along (the LF of CR LF), unless the CR
// is the last character of the text.
// Returns the position of the next line, or null when pos is null or at the end.
// A line longer than 4095 characters, or a value that expands to more, is read past
// whole and given as an empty line (no name, no value): a cut line could name another
// file or program than the one written.
const char *ReadScriptLine(const char *pos, char *line, char *value, bool *hasValue);

// The next comma-separated parameter of a value into param (kScriptLineSize bytes).
// Returns the position after the comma and the blanks and tabs behind it; the position
// of the terminator after the last parameter; null when pos is null or at the end (and
// param is then empty).
const char *NextParam(const char *pos, char *param);

// Gathers the text block starting at pos (the line after the command): optional '{'
// lines before anything was added, lines up to a line starting with '}' or the end of
// the script, each with its trailing blanks removed and "\r\n" added. Returns a heap
// text the caller frees, or null when no memory could be had.
char *ReadTextBlock(const char *pos);

// Replaces \n by a line feed and \\ by a backslash, in place.
void UnescapeText(char *text);
