// The host's file systems keep no short (8.3) aliases: a name that exists is always
// the name of the file found.
#include "extract/output_file.h"

bool FreeShortNameAlias(const char *name, const wchar *nameW) {
  (void)name;
  (void)nameW;
  return false;
}
