// Loading the messages block and looking up translations in it.
#include "ui/message_table.h"

#include "platform/crc32.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "run/installer_state.h"
#include "ui/rtl_resource.h"

MessageTable messageTable;

namespace {

constexpr int kSearchReads = 64;
constexpr int kSearchReadSize = 8192;
// Consecutive reads overlap by this much, so a marker across a read boundary is found.
constexpr int kSearchOverlap = 16;
constexpr int kSignaturePrefixLength = 6;
constexpr int kMaxLastTranslation = 255;

// The marker "***messages**" and the archive signature's first six bytes "Zox!" 0x1A
// 0x07 are stored masked, and the mask is read through a volatile, so that the
// compiler cannot fold them back into one contiguous run of the program's bytes.
constexpr byte kMask = 0x5A;
volatile byte maskKey = kMask;
const byte kMaskedMarker[kMessagesMarkerLength] = {
    '*' ^ kMask, '*' ^ kMask, '*' ^ kMask, 'm' ^ kMask, 'e' ^ kMask, 's' ^ kMask, 's' ^ kMask,
    'a' ^ kMask, 'g' ^ kMask, 'e' ^ kMask, 's' ^ kMask, '*' ^ kMask, '*' ^ kMask};
const byte kMaskedSignaturePrefix[kSignaturePrefixLength] = {
    'Z' ^ kMask, 'o' ^ kMask, 'x' ^ kMask, '!' ^ kMask, 0x1A ^ kMask, 0x07 ^ kMask};

void Unmask(const byte *masked, char *out, int length) {
  byte mask = maskKey;
  for (int i = 0; i < length; i++)
    out[i] = static_cast<char>(masked[i] ^ mask);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The file to search: fileName itself when it has a path, else the name in the
// program's own folder. False when that cannot be formed.
bool ResolveBlockFileName(const char *fileName, char *path, size_t pathSize) {
  const char *lastSeparator = nullptr;
  for (const char *p = fileName; *p != 0; p = CharNextDbcs(p))
    if (IsSeparator(*p))
      lastSeparator = p;
  if (lastSeparator != nullptr) {
    if (StrLen(fileName) >= pathSize)
      return false;
    StrCpy(path, fileName);
    return true;
  }
  const char *module = installerState.modulePath;
  const char *moduleSeparator = nullptr;
  for (const char *p = module; *p != 0; p = CharNextDbcs(p))
    if (IsSeparator(*p))
      moduleSeparator = p;
  if (moduleSeparator == nullptr)
    return false;
  size_t folderLength = static_cast<size_t>(moduleSeparator - module) + 1;
  if (folderLength + StrLen(fileName) >= pathSize)
    return false;
  MemCpy(path, module, folderLength);
  StrCpy(path + folderLength, fileName);
  return true;
}

// Searches the start of file for the marker, in at most 64 reads of 8192 bytes that
// overlap by 16. Returns the marker's offset, or -1 when there is none or the archive
// signature comes first.
int64 FindMarker(File *file, byte *buffer) {
  char marker[kMessagesMarkerLength];
  char signature[kSignaturePrefixLength];
  MakeMessagesMarker(marker);
  Unmask(kMaskedSignaturePrefix, signature, kSignaturePrefixLength);
  int64 position = 0;
  for (int read = 0; read < kSearchReads; read++) {
    int count = file->Read(buffer, kSearchReadSize);
    if (count < kSearchOverlap)
      return -1;
    for (int i = 0; i <= count - kSearchOverlap; i++) {
      if (MemCmp(buffer + i, marker, kMessagesMarkerLength) == 0)
        return position + i;
      if (MemCmp(buffer + i, signature, kSignaturePrefixLength) == 0)
        return -1;
    }
    position += count - kSearchOverlap;
    if (!file->RawSeek(position, FILE_BEGIN))
      return -1;
  }
  return -1;
}

// Replaces escapes by their characters and CR and LF by the record separator, in
// place, up to a NUL or count bytes. Returns the new length; the text is terminated.
int ProcessBlock(char *text, int count) {
  int in = 0, out = 0;
  while (in < count && text[in] != 0) {
    char c = text[in++];
    if (c == '\\' && in < count) {
      char escaped = 0;
      switch (text[in]) {
        case 'n': escaped = '\n'; break;
        case 'r': escaped = '\r'; break;
        case 't': escaped = '\t'; break;
        case '"': escaped = '"'; break;
        case '\\': escaped = '\\'; break;
      }
      if (escaped != 0) {
        text[out++] = escaped;
        in++;
        continue;
      }
    } else if (c == '\r' || c == '\n') {
      c = kRecordSeparator;
    }
    text[out++] = c;
  }
  text[out] = 0;
  return out;
}

// Reads and processes the block of file; null when there is none.
char *ReadBlock(File *file, int *size) {
  byte *searchBuffer = static_cast<byte *>(Alloc(kSearchReadSize));
  if (searchBuffer == nullptr)
    return nullptr;
  int64 markerOffset = FindMarker(file, searchBuffer);
  Free(searchBuffer);
  if (markerOffset < 0 || !file->RawSeek(markerOffset, FILE_BEGIN))
    return nullptr;
  char *data = static_cast<char *>(Alloc(kMaxMessagesBlock + 1024));
  if (data == nullptr)
    return nullptr;
  int count = file->Read(data, kMaxMessagesBlock);
  if (count < 0)
    count = 0;
  *size = ProcessBlock(data, count);
  return data;
}

void AppendHexDigits(uint32 value, char key[9]) {
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 7; i >= 0; i--) {
    key[i] = kDigits[value & 15];
    value >>= 4;
  }
  key[8] = 0;
}

// Copies at most destSize - 1 characters of text and terminates.
void CopyCut(char *dest, size_t destSize, const char *text, size_t length) {
  if (length > destSize - 1)
    length = destSize - 1;
  MemMove(dest, text, length);
  dest[length] = 0;
}

}  // namespace

void MakeMessagesMarker(char out[kMessagesMarkerLength]) {
  Unmask(kMaskedMarker, out, kMessagesMarkerLength);
}

void FreeMessageTable(MessageTable *table) {
  Free(table->data);
  table->data = nullptr;
  table->size = 0;
  table->rtl = false;
}

void LoadMessageTable(MessageTable *table, const char *fileName) {
  FreeMessageTable(table);
  char path[1024];
  if (ResolveBlockFileName(fileName, path, sizeof(path))) {
    File file;
    file.reportErrors = false;
    if (file.Open(path)) {
      table->data = ReadBlock(&file, &table->size);
      file.Close();
    }
  }
  char direction[8];
  Localize(table, direction, sizeof(direction), "LTR", "LTR", kMessageDialog);
  table->rtl = ModuleHasRtlResource() || StrCmp(direction, "RTL") == 0;
}

void MakeMessageKey(const char *text, const char *context, int kind, char key[9]) {
  char prefix = kind == kMessageString ? 's' : '$';
  uint32 crc = Crc32(0xFFFFFFFFu, &prefix, 1);
  if (context != nullptr)
    crc = Crc32(crc, context, StrLen(context));
  crc = Crc32(crc, text, StrLen(text));
  AppendHexDigits(~crc, key);
}

const char *FindMessage(const MessageTable *table, const char *key) {
  if (table->data == nullptr)
    return nullptr;
  const char *record = table->data;
  while (*record != 0) {
    if (StrNCmp(record, key, 8) == 0 && record[8] == '=' && record[9] == '"')
      return record;
    while (*record != 0 && *record != kRecordSeparator)
      record++;
    while (*record == kRecordSeparator)
      record++;
  }
  return nullptr;
}

// The translation is the record's text after '=' and the quote, up to and including
// the next separator (at most 255 characters for the last record), cut at its last
// quote character: the text between the quotes, or, without a closing quote, the
// rest of the record. A translation longer than dest is cut to fit.
void Localize(const MessageTable *table, char *dest, size_t destSize, const char *text,
              const char *context, int kind) {
  if (destSize == 0)
    return;
  const char *record = nullptr;
  if (table->data != nullptr) {
    char key[9];
    MakeMessageKey(text, context, kind, key);
    record = FindMessage(table, key);
  }
  if (record == nullptr) {
    if (dest != text)
      CopyCut(dest, destSize, text, StrLen(text));
    return;
  }
  const char *translation = record + 10;
  size_t length = 0;
  while (translation[length] != 0 && translation[length] != kRecordSeparator)
    length++;
  if (translation[length] == kRecordSeparator)
    length++;
  else if (length > kMaxLastTranslation)
    length = kMaxLastTranslation;
  for (size_t i = length; i > 0; i--)
    if (translation[i - 1] == '"') {
      length = i - 1;
      break;
    }
  CopyCut(dest, destSize, translation, length);
}
