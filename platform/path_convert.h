// Names stored in an archive made safe to create below the destination folder, and
// names made acceptable to the file system.
//
// ConvertPath is the wall between an archive and the user's disk: whatever a stored
// name holds (separators of both kinds, dots, drive letters, "\\server\share\" and
// "\\?\" prefixes, parent references, double-byte characters), the result is a
// relative name that stays below the current folder:
//   - it never starts with a separator, a drive ("X:", also when X is a double-byte
//     character) or a network prefix;
//   - none of its components is a parent reference. A component made only of dots and
//     blanks with at least two dots counts as one: ".." everywhere, "..." on the 9x
//     family (two levels up), and ".. " or "..." whose trailing dots and blanks the
//     NT family strips;
//   - everything up to and including the last parent reference is dropped, also when
//     it is the last component ("dir\.." gives the empty name, like "..");
//   - it is at most 1023 characters long, and the checks hold for the cut text.
// The empty result means "the destination folder itself": nothing is to be created.
//
// Device names ("CON", "NUL", "LPT1"...) are left alone here: they do not lead out of
// the folder, and the extraction refuses to write to a device when it opens one.
#pragma once

#include "platform/system_types.h"

// Returns the position in name where its safe part begins; that part is also copied to
// out (kNameBufferSize units) when out is given. out may be name itself. For a name of
// more than 1023 characters the copy in out is the authoritative result: it is cut and
// checked again, and the returned position is where that cut text begins.
char *ConvertPath(const char *name, char *out);
wchar *ConvertPathW(const wchar *name, wchar *out);

// Whether the name can be created unchanged: not empty, no character below 32, none of
// ?*<>|", and no ':' at the third character or later (a leading "C:" is allowed).
bool IsNameUsable(const char *name);
bool IsNameUsableW(const wchar *name);

// Replaces with '_' each character in ?* (and, when extended, also <>|" and the
// characters below 32), and every ':' at the third character or later.
void MakeNameUsable(char *name, bool extended);
void MakeNameUsableW(wchar *name, bool extended);
