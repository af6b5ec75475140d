// Texts of the string table by id, translated through the messages block.
#pragma once

// Ids of the string table (100 to 155).
#include "ui/string_ids.h"

// The localized text of a string-table entry, in one of eight rotating 256-byte
// buffers: valid until eight further calls.
const char *LoadText(int id);
