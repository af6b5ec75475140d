// One line of input read from a terminal (or any file) for the headless prompts.
#pragma once

#include <stdio.h>

// Reads one line from input into line (size bytes), without its line end; the rest
// of a longer line is read and dropped. With hideInput and a terminal as input, the
// characters typed are not echoed, and a line end is written to output afterwards.
// False at the end of the input (nothing read).
bool ReadTerminalLine(FILE *input, FILE *output, char *line, size_t size, bool hideInput);
