// Loading one entry of the string table, untranslated: LoadStringA from the module's
// resources in the Windows program, the table compiled from ui/strings.def elsewhere.
#pragma once

// Copies the text of id into buffer (size bytes, at least 1), cut to size - 1
// characters and terminated; an unknown id or an entry without text gives the empty
// text. Returns the length.
int LoadStringResource(int id, char *buffer, int size);
