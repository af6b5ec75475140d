// The program's own command line: the text after the program name, kept for the
// programs the installer starts, and the silent switch in it.
#pragma once

// Fills installerState.commandLineTail from commandLine (the text of GetCommandLineA)
// and sets silentMode 1 and silentFromCommandLine when the tail holds the switch "-s"
// or "/s" (either case) outside double quotes. The tail starts at the first blank or
// '/' after the program name (a quoted name ends at its closing quote), keeps at most
// 1023 characters, and is empty when it holds only blanks. A quoted name without a
// closing quote leaves the tail empty.
void ParseCommandLine(const char *commandLine);
