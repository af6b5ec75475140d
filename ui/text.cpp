// LoadText: string-table texts through the messages block, in rotating buffers.
#include "ui/text.h"

#include "platform/strings.h"
#include "ui/message_table.h"
#include "ui/string_resource.h"

namespace {

constexpr int kTextBuffers = 8;
constexpr int kTextBufferSize = 256;

char textBuffers[kTextBuffers][kTextBufferSize];
int currentTextBuffer;

// The next conversion of a format at or after p: its letters (flags, width and
// precision dropped, "l" or "h" kept with the type) in out, and the position after
// it. Null when the format has no further conversion. "%%" is no conversion.
const char *NextConversion(const char *p, char out[3]) {
  for (; *p != 0; p++) {
    if (*p != '%')
      continue;
    p++;
    if (*p == '%')
      continue;
    while (*p == '-' || *p == '#' || *p == '0' || *p == ' ' || *p == '+')
      p++;
    while (IsDigit(*p) || *p == '.')
      p++;
    int n = 0;
    if (*p == 'l' || *p == 'h' || *p == 'L')
      out[n++] = *p++;
    if (*p == 0)
      return nullptr;
    out[n++] = *p++;
    out[n] = 0;
    return p;
  }
  return nullptr;
}

}  // namespace

// True when both formats ask for the same arguments in the same order. A translation
// that asks for others would make the formatting read arguments that were never
// passed, so such a translation is not used.
bool SameFormatArguments(const char *a, const char *b) {
  for (;;) {
    char typeA[3], typeB[3];
    a = NextConversion(a, typeA);
    b = NextConversion(b, typeB);
    if (a == nullptr || b == nullptr)
      return a == b;
    if (StrCmp(typeA, typeB) != 0)
      return false;
  }
}

const char *LoadText(int id) {
  currentTextBuffer = (currentTextBuffer + 1) % kTextBuffers;
  char *text = textBuffers[currentTextBuffer];
  text[0] = 0;
  LoadStringResource(id, text, kTextBufferSize);
  char translation[kTextBufferSize];
  Localize(&messageTable, translation, sizeof(translation), text, nullptr, kMessageString);
  if (SameFormatArguments(text, translation))
    StrCpy(text, translation);
  return text;
}
