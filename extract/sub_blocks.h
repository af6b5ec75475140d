// The NTFS data that sub-blocks carry for the entry extracted just before them: the
// "ACL" sub-block (its security descriptor) and "STM" sub-blocks (alternate streams).
#pragma once

#include "platform/system_types.h"

class Archive;
struct ExtractOptions;

// Applies the sub-block just read (the archive's subHead) to the file or folder
// extracted last: name, and nameW when it is not null.
void ApplySubBlock(const ExtractOptions *options, Archive *archive, const char *name,
                   const wchar *nameW);
