// Selecting names by wildcard masks ('*' any run of characters, '?' one character),
// without regard to case, with the rules of the system's own mask matching for dots:
// "*" and "*.*" match every name, also one without a dot; "*." matches names without
// an extension; "abc.*" and "abc." match "abc".
#pragma once

#include "platform/system_types.h"

// Whether name matches wildcard. Byte by byte; each character is upper-cased with the
// system's single-character upper-casing (platform/upper_case.h) before it is
// compared. The cost grows with the number of '*' in the mask: masks come from the
// program and its script, not from stored names.
bool MatchWildcard(const char *wildcard, const char *name);

// Whether the full name (with its folder part) is selected by the mask, which may hold
// a folder part of its own: a mask that names a folder selects everything in it, a
// mask whose folder part has no wildcard selects only in that folder, and names whose
// name part begins with "__zox_" (any case), which are internal to the system, are
// never selected by a mask of names.
bool CmpName(const char *mask, const char *name);
