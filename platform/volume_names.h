// Names of the volumes of a multi-volume archive: where the volume number sits in a
// name and what the next volume is called.
#pragma once

#include "platform/system_types.h"

// The position of the last digit of the volume number (byte by byte): the last group
// of digits, or an earlier group when a '.' of the name part lies before it and the
// last group is only a counter of its own ("a.1b2.zox" points at the 1). The start of
// the name when it has no digit.
char *GetVolNumPart(const char *name);

// Changes name, in its buffer of size bytes, to the name of the next volume. An
// extension "exe" or "sfx", a bare '.' or no extension becomes "zox". With the new
// numbering the volume number counts up ("a.part9.zox" -> "a.part10.zox"); with the old
// numbering the extension counts (".zox" -> ".z00" -> ".z01", ".z99" -> ".A00").
// False, with the name unchanged, when the buffer has no room for the new name or the
// count cannot go on (a name without digits whose counted byte is 0xFF).
bool NextVolumeName(char *name, size_t size, bool oldNumbering);
