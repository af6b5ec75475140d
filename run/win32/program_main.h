// ProgramMain: the whole life of the installer process.
#pragma once

// Reads the command line and the module path, prepares the user-interface resources,
// runs the start dialog (inside which the script is read and the archive extracted),
// then runs the Setup pass, releases what it prepared and ends the process with the
// error handler's exit code. Never returns.
[[noreturn]] void ProgramMain();
