// Reading the script text: lines with their name and value, parameters of a value,
// text blocks and the escapes of the TempMode question.
#include "script/script_parser.h"

#include "platform/charset.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "script/script_system.h"

namespace {

constexpr size_t kNoValue = static_cast<size_t>(-1);

// Moves pos past the line end at pos: LF, CR LF, or a lone CR.
const char *SkipLineEnd(const char *pos) {
  if (*pos == '\n') return pos + 1;
  if (*pos == '\r') return pos[1] == '\n' ? pos + 2 : pos + 1;
  return pos;
}

bool IsLineEnd(char c) { return c == 0 || c == '\r' || c == '\n'; }

}  // namespace

// A lone CR ends a line by itself: taking the character after it along whatever it is
// would eat the first character of every line of a CR-only script.
const char *ReadScriptLine(const char *pos, char *line, char *value, bool *hasValue) {
  if (hasValue != nullptr) *hasValue = false;
  line[0] = 0;
  if (value != nullptr) value[0] = 0;
  if (pos == nullptr || *pos == 0) return nullptr;

  size_t length = 0;
  size_t nameEnd = kNoValue;
  bool overlong = false;
  for (; !IsLineEnd(*pos); pos++) {
    if (value != nullptr && *pos == '=' && nameEnd == kNoValue) {
      nameEnd = length;
      continue;
    }
    if (length + 1 >= kScriptLineSize) {
      overlong = true;
      continue;
    }
    line[length++] = *pos;
  }
  pos = SkipLineEnd(pos);
  line[length] = 0;
  if (overlong) {
    line[0] = 0;
    return pos;
  }
  if (nameEnd != kNoValue) {
    if (!script_system::ExpandEnvironment(line + nameEnd, value, kScriptLineSize)) {
      line[0] = 0;
      value[0] = 0;
      return pos;
    }
    line[nameEnd] = 0;
    if (hasValue != nullptr) *hasValue = true;
  }
  return pos;
}

// The parameter is never longer than the rest of the value, so a value from
// ReadScriptLine always fits; the count guard keeps any other caller's text inside
// the buffer.
const char *NextParam(const char *pos, char *param) {
  param[0] = 0;
  if (pos == nullptr || *pos == 0) return nullptr;

  const char *start = pos;
  bool inQuotes = false;
  size_t length = 0;
  auto put = [&](char c) {
    if (length + 1 < kScriptLineSize) param[length++] = c;
  };
  while (*pos != 0) {
    char c = *pos;
    if (c == '"') {
      bool pair = pos[1] == '"';
      bool emptyQuoted = pair && !inQuotes && pos == start && (pos[2] == ',' || pos[2] == 0);
      if (pair && !emptyQuoted) {
        put('"');
        pos += 2;
      } else if (inQuotes) {
        inQuotes = false;
        pos++;
      } else if (StrChr(pos + 1, '"') != nullptr) {
        inQuotes = true;
        pos++;
      } else {
        put('"');
        pos++;
      }
      continue;
    }
    if (c == ',' && !inQuotes) {
      param[length] = 0;
      pos++;
      while (*pos == ' ' || *pos == '\t') pos++;
      return pos;
    }
    put(c);
    pos++;
  }
  param[length] = 0;
  return pos;
}

char *ReadTextBlock(const char *pos) {
  char *text = static_cast<char *>(Alloc(kTextBlockSize));
  if (text == nullptr) return nullptr;
  text[0] = 0;
  size_t length = 0;
  bool full = false;
  char line[kScriptLineSize];
  while ((pos = ReadScriptLine(pos, line, nullptr, nullptr)) != nullptr) {
    if (line[0] == '{' && length == 0) continue;
    if (line[0] == '}') break;
    size_t lineLength = StrLen(line);
    // Once a line does not fit, later ones are left out too, so that what is kept is
    // the start of the block in its order.
    if (full || length + lineLength + 2 >= kTextBlockSize) {
      full = true;
      continue;
    }
    MemCpy(text + length, line, lineLength);
    length += lineLength;
    while (length > 0 && text[length - 1] == ' ') length--;
    text[length++] = '\r';
    text[length++] = '\n';
    text[length] = 0;
  }
  return text;
}

void UnescapeText(char *text) {
  char *out = text;
  for (const char *in = text; *in != 0; in++) {
    if (IsLeadByte(static_cast<byte>(in[0])) && in[1] != 0) {
      *out++ = *in++;
      *out++ = *in;
      continue;
    }
    if (in[0] == '\\' && (in[1] == 'n' || in[1] == '\\')) {
      *out++ = in[1] == 'n' ? '\n' : '\\';
      in++;
      continue;
    }
    *out++ = *in;
  }
  *out = 0;
}
