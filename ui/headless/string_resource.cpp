// Headless backend of LoadStringResource: the string table compiled in from the same
// source as the resource script's STRINGTABLE.
#include "ui/string_resource.h"

#include "ui/string_ids.h"

namespace {

struct StringEntry {
  int id;
  const char *text;
};

const StringEntry stringTable[] = {
#define ZOX_STRING(id, name, text) {id, text},
#include "ui/strings.def"
#undef ZOX_STRING
};

}  // namespace

int LoadStringResource(int id, char *buffer, int size) {
  if (size <= 0)
    return 0;
  const char *text = "";
  for (const StringEntry &entry : stringTable)
    if (entry.id == id)
      text = entry.text;
  int length = 0;
  while (length < size - 1 && text[length] != 0) {
    buffer[length] = text[length];
    length++;
  }
  buffer[length] = 0;
  return length;
}
