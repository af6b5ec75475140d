// The translation of the program's texts: a messages block joined to the executable
// in front of the archive, loaded once at start into the process-wide MessageTable.
// Texts are looked up by a key made from their English form; a text without
// translation stays English.
#pragma once

#include "platform/system_types.h"

struct MessageTable {
  char *data;  // the block after escape processing, NUL-terminated; null without one
  int size;    // length of data in bytes
  bool rtl;    // dialogs are laid out right to left
};
extern MessageTable messageTable;

// The kinds of text, each with its own key prefix.
enum MessageKind {
  kMessageString = 0,  // string-table texts, prefix "s", no context
  kMessageDialog = 1,  // dialog captions and control texts, prefix "$", context = template
};

// The block starts with these 13 bytes; records are separated by form feeds once loaded.
constexpr int kMessagesMarkerLength = 13;
constexpr int kMaxMessagesBlock = 65536;
constexpr char kRecordSeparator = '\f';

// Fills table from the messages block of fileName (a name without a path is taken in
// the program's own folder) and decides rtl. Every failure leaves the table empty.
void LoadMessageTable(MessageTable *table, const char *fileName);
// Frees the block; the table is empty afterwards.
void FreeMessageTable(MessageTable *table);

// Writes the key of text as eight lowercase hexadecimal digits and a terminator: the
// CRC-32 of the kind's prefix, the context (when not null) and the text.
void MakeMessageKey(const char *text, const char *context, int kind, char key[9]);

// The record whose first eight characters are key, followed by '=' and a quote
// character; null when there is none (also for a table without data).
const char *FindMessage(const MessageTable *table, const char *key);

// Puts the translation of text, or text itself, into dest (destSize bytes, at least
// 1), cut to destSize - 1 characters. dest may be text's own buffer.
void Localize(const MessageTable *table, char *dest, size_t destSize, const char *text,
              const char *context, int kind);

// Builds the 13-byte marker into out (not terminated). The marker is never stored
// contiguously in the program's bytes, or the search would find it in the program.
void MakeMessagesMarker(char out[kMessagesMarkerLength]);
