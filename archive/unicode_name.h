// The compact Unicode form of entry names: the UTF-16 name coded relative to the
// OEM name that precedes it in the name field.
#pragma once

#include "platform/system_types.h"

// Decodes enc (encSize bytes: the field after the OEM name's NUL) into out, which
// holds outSize units (at most outSize - 1 of them name, then a terminator).
// oem is the name field as read, oemSize bytes of it; the copy opcodes take OEM
// bytes by output position. Bytes outside enc or oem read as 0, so a field that
// ends early yields zeros, never a read outside the buffers. Returns the number of
// units decoded.
size_t DecodeRelativeName(const byte *oem, size_t oemSize, const byte *enc, size_t encSize,
                          wchar *out, size_t outSize);
