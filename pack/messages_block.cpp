// Translation files and the messages block.
#include "pack/messages_block.h"

#include <sstream>

#include "ui/message_table.h"

namespace {

// Replaces the escapes of the translation file by their characters.
std::string Unescape(const std::string &text) {
  // A backslash before an unknown character, or at the end of the text, is kept, and the following
  // character is then copied on the next pass.
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char next = text[i + 1];
      // Zero means no known escape; no case maps to NUL, so zero can serve as that marker.
      char replaced = 0;
      switch (next) {
        case 'n': replaced = '\n'; break;
        case 'r': replaced = '\r'; break;
        case 't': replaced = '\t'; break;
        case '=': replaced = '='; break;
        case '#': replaced = '#'; break;
        case '\\': replaced = '\\'; break;
      }
      if (replaced != 0) {
        out += replaced;
        i++;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// The position of the first '=' that is not escaped, or npos.
size_t FindSeparator(const std::string &line) {
  // A backslash skips the character after it, so "\=" never splits the line, while "\\=" splits at
  // the '='.
  for (size_t i = 0; i < line.size(); i++) {
    if (line[i] == '\\' && i + 1 < line.size())
      i++;
    else if (line[i] == '=')
      return i;
  }
  return std::string::npos;
}

// The translation as the program reads it back: every character that the block's
// escape processing would change is written as its escape.
std::string EscapeTranslation(const std::string &text) {
  // Quotes are escaped here although the translation file never escapes them; '=' and '#' pass
  // through unchanged.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string LineError(int line, const std::string &message) {
  return "line " + std::to_string(line) + ": " + message;
}

}  // namespace

bool ParseMessagesFile(const std::string &text, std::vector<MessageEntry> *entries,
                       std::string *error) {
  // kind and context carry over from the last section header until the next one.
  std::string context;
  int kind = kMessageString;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    number++;
    // Drops the carriage return so files with CRLF line ends parse.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // A UTF-8 byte-order mark is stripped from the first line only.
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
      line.erase(0, 3);
    // The check runs before unescaping, so a line beginning "\#" is an entry, not a comment.
    if (line.empty() || line[0] == '#')
      continue;
    if (line[0] == '[') {
      // "[]" is rejected. Any name other than strings, LTR included, opens a dialog section.
      if (line.size() < 3 || line.back() != ']') {
        *error = LineError(number, "a section is written [strings] or [TEMPLATE]");
        return false;
      }
      std::string name = line.substr(1, line.size() - 2);
      if (name == "strings") {
        kind = kMessageString;
        context.clear();
      } else {
        kind = kMessageDialog;
        context = name;
      }
      continue;
    }
    size_t separator = FindSeparator(line);
    if (separator == std::string::npos) {
      *error = LineError(number, "no '=' between the English text and its translation");
      return false;
    }
    MessageEntry entry;
    entry.english = Unescape(line.substr(0, separator));
    entry.translation = Unescape(line.substr(separator + 1));
    entry.context = context;
    entry.kind = kind;
    entry.line = number;
    // An empty English text is only accepted in dialog sections, where it carries the size
    // factors.
    if (entry.english.empty() && kind == kMessageString) {
      *error = LineError(number, "an empty English text belongs in a dialog section");
      return false;
    }
    entries->push_back(entry);
  }
  return true;
}

bool BuildMessagesBlock(const std::vector<MessageEntry> &entries, std::string *block,
                        std::string *error) {
  char marker[kMessagesMarkerLength];
  MakeMessagesMarker(marker);
  // The marker and a line feed open the block.
  std::string out(marker, kMessagesMarkerLength);
  out += "\n";
  for (const MessageEntry &entry : entries) {
    // The two-character string keeps the NUL in the set; a plain "\f\0" literal would end at the
    // form feed.
    if (entry.translation.find_first_of(std::string("\f\0", 2)) != std::string::npos) {
      *error = LineError(entry.line, "a translation cannot hold a form feed or NUL");
      return false;
    }
    // The program reads string-table texts into 256-byte buffers and window texts into
    // 1024-byte ones: a longer translation would be cut on screen.
    size_t limit = entry.kind == kMessageString ? 255 : 1023;
    if (entry.translation.size() > limit) {
      *error = LineError(entry.line, "the translation is longer than the " +
                                         std::to_string(limit) + " characters shown");
      return false;
    }
    char key[9];
    // A null context is passed for string-table entries.
    MakeMessageKey(entry.english.c_str(), entry.context.empty() ? nullptr : entry.context.c_str(),
                   entry.kind, key);
    out += key;
    out += "=\"";
    out += EscapeTranslation(entry.translation);
    out += "\"\n";
  }
  // The program reads at most this many bytes; the NUL must be among them.
  if (out.size() + 1 > static_cast<size_t>(kMaxMessagesBlock)) {
    *error = "the messages block would be " + std::to_string(out.size() + 1) +
             " bytes; at most " + std::to_string(kMaxMessagesBlock) + " are read";
    return false;
  }
  out += '\0';
  *block = out;
  return true;
}
