#include "tools/zoxpak/command_line.h"

#include <cstring>

namespace {

// A switch with its value in the next argument ("-z FILE"). Further switches get a
// line here; switches with the value attached ("-m3") get their own table when
// they come.
struct SeparateValueSwitch {
  const char *name;
  std::string CommandLine::*field;
};

const SeparateValueSwitch kSeparateValueSwitches[] = {
    {"-sfx", &CommandLine::sfxModule},
    {"-z", &CommandLine::commentFile},
    {"-messages", &CommandLine::messagesFile},
};

// The switches of x and t: -y, -o- and -p with the password attached.
bool ParseExtractSwitch(const char *arg, CommandLine *line) {
  if (std::strcmp(arg, "-y") == 0) {
    line->yesToAll = true;
  } else if (std::strcmp(arg, "-v") == 0) {
    line->verbose = true;
  } else if (std::strcmp(arg, "-o-") == 0) {
    line->keepExisting = true;
  } else if (std::strncmp(arg, "-p", 2) == 0 && arg[2] != 0) {
    line->passwordGiven = true;
    line->password = arg + 2;
  } else {
    return false;
  }
  return true;
}

// The switches of a: -m0..-m5 (store, then compression levels) and -s (solid).
bool ParseAddSwitch(const char *arg, CommandLine *line) {
  if (std::strcmp(arg, "-s") == 0) {
    line->solid = true;
  } else if (std::strncmp(arg, "-m", 2) == 0 && arg[2] >= '0' && arg[2] <= '5' && arg[3] == 0) {
    line->level = arg[2] - '0';
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseCommandLine(int argc, char **argv, CommandLine *line, std::string *error) {
  if (argc < 2) {
    *error = "no command given";
    return false;
  }
  line->command = argv[1];
  bool switchesEnded = false;
  for (int i = 2; i < argc; i++) {
    const char *arg = argv[i];
    if (switchesEnded || arg[0] != '-' || arg[1] == 0) {
      line->operands.push_back(arg);
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      switchesEnded = true;
      continue;
    }
    bool known = ParseExtractSwitch(arg, line) || ParseAddSwitch(arg, line);
    for (const SeparateValueSwitch &sw : kSeparateValueSwitches) {
      if (std::strcmp(arg, sw.name) != 0)
        continue;
      if (i + 1 >= argc) {
        *error = std::string("switch ") + arg + " needs a value";
        return false;
      }
      line->*sw.field = argv[++i];
      known = true;
    }
    if (!known) {
      *error = std::string("unknown switch ") + arg;
      return false;
    }
  }
  return true;
}

const char *UsageText() {
  return "usage: zoxpak COMMAND [SWITCHES] ARCHIVE [FILES...]\n"
         "commands:\n"
         "  a ARCHIVE FILES...  create ARCHIVE from files and folders (folders recursively)\n"
         "  l [-v] ARCHIVE      list the entries of an archive or an installer; -v adds\n"
         "                      the installer's module and version\n"
         "  x ARCHIVE [DEST]    extract into DEST (created when missing; default: the\n"
         "                      current folder), as the installer would\n"
         "  t ARCHIVE           test: decode every entry and check its CRC, write nothing\n"
         "switches:\n"
         "  -sfx MODULE         join the archive to MODULE: the result is an installer\n"
         "  -z FILE             archive comment (the installer script) from FILE; UTF-8 or\n"
         "                      UTF-16 text with a byte-order mark is stored as UTF-16;\n"
         "                      compressed like the files when that makes it smaller\n"
         "  -messages FILE      a, with -sfx: translate the installer's texts with FILE,\n"
         "                      lines \"English text=Translation\"; [strings] (the start)\n"
         "                      is for messages, [NAME] for the texts of dialog NAME;\n"
         "                      \\n line feed, \\t tab, \\= '=', \\# '#', \\\\ backslash;\n"
         "                      '#' starts a comment line; in a dialog section\n"
         "                      \"=120*110\" widens it by 120 % and 110 %; \"LTR=RTL\"\n"
         "                      in [LTR] lays the dialogs out right to left\n"
         "  -m0..-m5            a: -m0 stores, -m1 (fastest) to -m5 (best) compress;\n"
         "                      default -m3. Data that would not shrink is stored\n"
         "  -s                  a: a solid archive, every file continuing the one before\n"
         "                      (smaller for many similar files; extracted as a whole)\n"
         "  -y                  x, t: answer every question Yes (to all), read no input\n"
         "  -o-                 x: keep existing files without asking\n"
         "  -pPASSWORD          x, t: the password of encrypted entries\n"
         "  --                  no switches after this\n"
         "Names are stored as given (relative, '\\' between folders); a name that is\n"
         "absolute or has '..' in it is stored from its last part. Exit codes: 0 done,\n"
         "1 warnings, 2 fatal error, 3 damaged archive, 5 write error, 6 cannot open,\n"
         "9 cannot create, 255 cancelled.\n";
}
