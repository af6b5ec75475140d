// HtmlToPlainText.
#include "ui/html_plain_text.h"

#include "platform/strings.h"

namespace {

// What a tag turns into; tags not listed vanish. Names are compared without regard to
// case and end at a blank, '/' or '>'.
struct TagText {
  const char *name;
  const char *text;
};
const TagText kTagTexts[] = {
    {"br", "\r\n"}, {"p", "\r\n"}, {"/p", "\r\n"}, {"li", "\r\n- "}, {"/ul", "\r\n"}, {"/ol", "\r\n"},
};

struct EntityText {
  const char *name;  // between '&' and ';'
  char character;
};
const EntityText kEntities[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"nbsp", ' '}, {"apos", '\''},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the tag text starting after '<' names name.
bool TagIs(const char *tag, const char *name) {
  size_t i = 0;
  for (; name[i] != 0; i++)
    if (Lower(tag[i]) != name[i])
      return false;
  char next = tag[i];
  return next == '>' || next == ' ' || next == '/' || next == '\t' || next == '\r' || next == '\n';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class PlainWriter {
 public:
  PlainWriter(char *out, size_t size) : out_(out), size_(size) { out_[0] = 0; }
  void Put(char c) {
    if (used_ + 1 < size_) {
      out_[used_++] = c;
      out_[used_] = 0;
    }
  }
  void PutText(const char *text) {
    for (; *text != 0; text++)
      Put(*text);
  }
  // One blank for a run of white space, none at the start of a line.
  void PutSpace() {
    if (used_ > 0 && out_[used_ - 1] != ' ' && out_[used_ - 1] != '\n')
      Put(' ');
  }
  // A line break drops the blank in front of it; the text starts without one.
  void PutBreak(const char *text) {
    if (used_ > 0 && out_[used_ - 1] == ' ')
      out_[--used_] = 0;
    if (used_ == 0)
      text += 2;  // every break text starts with CR LF
    PutText(text);
  }

 private:
  char *out_;
  size_t size_;
  size_t used_ = 0;
};

// The entity at p (after '&'): its character and the position after ';', or null.
const char *ReadEntity(const char *p, char *character) {
  for (const EntityText &entity : kEntities) {
    size_t length = StrLen(entity.name);
    if (StrNCmp(p, entity.name, length) == 0 && p[length] == ';') {
      *character = entity.character;
      return p + length + 1;
    }
  }
  return nullptr;
}

}  // namespace

void HtmlToPlainText(const char *html, char *out, size_t outSize) {
  PlainWriter writer(out, outSize);
  const char *p = html;
  while (*p != 0) {
    if (*p == '<') {
      const char *end = StrChr(p, '>');
      if (end == nullptr) {  // not a tag: the rest is text
        writer.PutText(p);
        break;
      }
      for (const TagText &tag : kTagTexts)
        if (TagIs(p + 1, tag.name)) {
          writer.PutBreak(tag.text);
          break;
        }
      p = end + 1;
    } else if (*p == '&') {
      char character;
      const char *after = ReadEntity(p + 1, &character);
      writer.Put(after != nullptr ? character : '&');
      p = after != nullptr ? after : p + 1;
    } else if (IsSpace(*p)) {
      writer.PutSpace();
      p++;
    } else {
      writer.Put(*p++);
    }
  }
}
