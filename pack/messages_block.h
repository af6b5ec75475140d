// The packer's side of translations: reading a translation file and building the
// messages block that an installer carries between the module and the archive.
//
// Translation file (text, one entry a line):
//   # comment                 lines starting with '#' and blank lines are ignored
//   [strings]                 the following entries translate string-table texts
//                             (the default at the start of the file)
//   [STARTDLG]                the following entries translate texts of the dialog
//                             template STARTDLG (caption and control texts)
//   English text=Translation  the first '=' not written as \= ends the English text
// In both texts \n stands for a line feed, \r for a carriage return, \t for a tab,
// \= for '=', \# for '#' and \\ for a backslash; a backslash before anything else is
// kept. English texts are written exactly as the program holds them, '&' marks
// included. Special entries, in a dialog section:
//   =150*110                  an empty English text: the dialog's size factors in
//                             percent, horizontal * vertical
// and in the section [LTR]:
//   LTR=RTL                   lays every dialog out right to left
#pragma once

#include <string>
#include <vector>

struct MessageEntry {
  std::string english;
  std::string context;  // the dialog template's name; empty for string-table texts
  int kind;             // kMessageString or kMessageDialog (ui/message_table.h)
  std::string translation;
  int line;             // line of the translation file, for messages
};

// Parses a translation file's text. False with a message naming the line on error.
bool ParseMessagesFile(const std::string &text, std::vector<MessageEntry> *entries,
                       std::string *error);

// Builds the block: the marker line, one record per entry (key, '=', the translation
// in quotes with its line feeds, returns, tabs, quotes and backslashes escaped), a
// line feed after each record and a terminating NUL. False with a message when a
// translation holds a form feed or NUL (they cannot be carried), is longer than the
// program shows (255 characters for string-table texts, 1023 for dialog texts), or
// the block would pass the 65,536 bytes the program reads.
bool BuildMessagesBlock(const std::vector<MessageEntry> &entries, std::string *block,
                        std::string *error);
