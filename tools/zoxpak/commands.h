// The commands of zoxpak, one file each, and the common way they report.
#pragma once

#include <string>

#include "tools/zoxpak/command_line.h"

// Each command returns the exit code of the process (the module's codes: 0 done,
// 1 warning, 2 fatal, 3 damaged archive, 5 write error, 6 cannot open, 9 cannot create).
int RunAdd(const CommandLine &line);
int RunList(const CommandLine &line);
int RunExtract(const CommandLine &line);
int RunTest(const CommandLine &line);

// Prints "zoxpak: message" on standard error and returns code.
int ToolError(int code, const std::string &message);
void ToolWarning(const std::string &message);
