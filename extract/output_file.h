// Output files under the overwrite policy: creating the file of an entry, or making
// room for a folder, when something may already exist under its name.
#pragma once

#include "platform/system_types.h"

class File;

// Creates the output file for an entry. name (1024 bytes) and nameW (1024 units) may
// be changed: a Rename answer puts the new name into name and empties nameW. While
// something exists under the name, it first tries to free a name that is only the
// short alias of another file, then asks the replace prompt (size and dosTime
// describe the new data; Cancel ends the run with exit code 255).
//
// With a file: true when it was created (then open for writing and marked as
// created). Without one (a folder entry whose name is taken by a file): whether the
// existing file could be deleted. *declined is true when the user chose to keep the
// existing file; a false result without it is a failure to create.
//
// Creation is first tried without preparing anything; only when it fails are the
// missing parent folders made and the existing file's attributes cleared, and it is
// tried once more.
bool CreateOutputFile(File *file, char *name, wchar *nameW, bool *declined, uint64 size,
                      uint32 dosTime);

// True when an existing file whose short (8.3) alias equals the wanted name has been
// given another alias, so that the name is free now. Always false where the file
// system keeps no short names.
bool FreeShortNameAlias(const char *name, const wchar *nameW);
