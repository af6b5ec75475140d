// The command line of zoxpak: a command letter, switches and operands.
//
//   zoxpak a [switches] ARCHIVE FILES...   create an archive
//   zoxpak l ARCHIVE                       list an archive or an installer
//   zoxpak x [switches] ARCHIVE [DEST]     extract into DEST (the current folder)
//   zoxpak t [switches] ARCHIVE            test: decode and check without writing
//
// Switches may stand anywhere after the command; "--" ends them.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  std::string command;
  std::vector<std::string> operands;  // the archive first, then the files
  std::string sfxModule;              // -sfx MODULE
  std::vector<std::string> exclusions;      // -x PATTERN
  std::vector<std::string> exclusionLists;  // -x@LISTFILE: a pattern a line
  std::string commentFile;            // -z FILE
  std::string messagesFile;           // -messages FILE: translation of an installer
  int level = 3;                      // -m0 (store) .. -m5 (best)
  bool noFilters = false;             // -nofilters (filters start at -m2)
  bool solid = false;                 // -s: a solid archive
  bool yesToAll = false;              // -y: every question answered Yes (to all)
  bool keepExisting = false;          // -o-: existing files are kept
  bool overwriteAll = false;          // -o+: existing files are replaced without asking
  bool verbose = false;               // -v: l shows the technical details
  bool strictNames = false;           // -strict: names that break on Windows are errors
  bool followLinks = false;           // -L: store what links point to
  bool noProgress = false;            // -bd: no progress line on the terminal
  bool passwordGiven = false;         // -pPASSWORD
  std::string password;
};

// Parses argv; false with a message in error for an unknown switch or a missing
// switch value.
bool ParseCommandLine(int argc, char **argv, CommandLine *line, std::string *error);

const char *UsageText();
// The details of one command (a, l, x, t), or null for another name.
const char *CommandHelp(const std::string &command);
