// Texts of the string table by id, translated through the messages block.
#pragma once

// Ids of the string table (100 to 155).
#include "ui/string_ids.h"

// The localized text of a string-table entry, in one of eight rotating 256-byte
// buffers: valid until eight further calls.
const char *LoadText(int id);

// True when both formats ask for the same arguments in the same order; a translation
// that does not is not used (it would read arguments that were never passed).
bool SameFormatArguments(const char *a, const char *b);
