/*
 * Turns argv into a CommandLine and supplies the help texts. argv[1] is taken as the command. Each
 * later argument is either an operand or a switch, tried against the flag table, the
 * attached-value parsers for -p and -m, the -x forms and the separate-value table. A switch that
 * none of them matches ends parsing with an error. Switches are not checked against the command:
 * -m4 given to x is accepted here and left to the command to ignore. After "--" every argument is
 * an operand, and UsageText and CommandHelp return fixed strings.
 */
#include "tools/zoxpak/command_line.h"

#include <cstring>

namespace {

// A switch with its value in the next argument ("-z FILE"). Further switches get a
// line here; switches with the value attached ("-m3") get their own table when
// they come.
struct SeparateValueSwitch {
  const char *name;
  // A pointer to a member, so one loop in ParseCommandLine stores into whichever string field a
  // name maps to.
  std::string CommandLine::*field;
};

// Each name is compared whole; the value of -sfx ("32", "64" or a module path) is checked by the
// add command, not here.
const SeparateValueSwitch kSeparateValueSwitches[] = {
    {"-sfx", &CommandLine::sfxModule},
    {"-z", &CommandLine::commentFile},
    {"-messages", &CommandLine::messagesFile},
};

// The switches of x and t with a value attached: -p with the password.
bool ParseExtractSwitch(const char *arg, CommandLine *line) {
  // "-pSECRET" gives the password SECRET. A bare "-p" matches nothing here and ends as an unknown
  // switch, so an empty password cannot be given.
  if (std::strncmp(arg, "-p", 2) == 0 && arg[2] != 0) {
    line->passwordGiven = true;
    line->password = arg + 2;
  } else {
    return false;
  }
  return true;
}

// Switches that only set a flag; a new one is a line here.
struct FlagSwitch {
  const char *name;
  bool CommandLine::*field;
};

// -o- and -o+ set separate fields; nothing here stops both from being given.
const FlagSwitch kFlagSwitches[] = {
    {"-s", &CommandLine::solid},         {"-y", &CommandLine::yesToAll},
    {"-o-", &CommandLine::keepExisting}, {"-v", &CommandLine::verbose},
    {"-strict", &CommandLine::strictNames}, {"-L", &CommandLine::followLinks},
    {"-bd", &CommandLine::noProgress},     {"-o+", &CommandLine::overwriteAll},
    {"-nofilters", &CommandLine::noFilters},
};

// Names must match exactly: "-sfx" and "-strict" do not match "-s". Repeating a flag just sets it
// again.
bool ParseFlagSwitch(const char *arg, CommandLine *line) {
  for (const FlagSwitch &sw : kFlagSwitches) {
    if (std::strcmp(arg, sw.name) == 0) {
      line->*sw.field = true;
      return true;
    }
  }
  return false;
}

// The switches of a with a value attached: -m0..-m5 (store, then compression levels).
bool ParseAddSwitch(const char *arg, CommandLine *line) {
  // The switch must be exactly three characters, "-m" and a digit 0 to 5: "-m4" gives level 4,
  // while "-m6" and "-m33" are not matched and end as unknown switches.
  if (std::strncmp(arg, "-m", 2) != 0 || arg[2] < '0' || arg[2] > '5' || arg[3] != 0)
    return false;
  line->level = arg[2] - '0';
  return true;
}

}  // namespace

bool ParseCommandLine(int argc, char **argv, CommandLine *line, std::string *error) {
  // Without a command there is nothing to run; an empty command string still passes and is left to
  // the caller.
  if (argc < 2) {
    *error = "no command given";
    return false;
  }
  line->command = argv[1];
  bool switchesEnded = false;
  // Parsing starts after the command, so the program name and the command are never operands.
  for (int i = 2; i < argc; i++) {
    const char *arg = argv[i];
    // These are not switches: anything after "--", anything not starting with '-', and a lone "-".
    // Operands keep their order, with the archive first.
    if (switchesEnded || arg[0] != '-' || arg[1] == 0) {
      line->operands.push_back(arg);
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      switchesEnded = true;
      continue;
    }
    // Every parser is tried and known is the OR of them all, so a match anywhere counts; an
    // argument matched by none reaches the error below.
    bool known = ParseFlagSwitch(arg, line) || ParseExtractSwitch(arg, line) || ParseAddSwitch(arg, line);
    // "-x@" with nothing after it is not a list switch; it fails the "-x" test too and ends as
    // unknown.
    if (std::strncmp(arg, "-x@", 3) == 0 && arg[3] != 0) {
      line->exclusionLists.push_back(arg + 3);
      known = true;
    } else if (std::strcmp(arg, "-x") == 0) {
      if (i + 1 >= argc) {
        *error = "switch -x needs a value";
        return false;
      }
      // The next argument is taken as the pattern whatever it looks like: in "-x -s", "-s" is a
      // pattern, not a switch.
      line->exclusions.push_back(argv[++i]);
      known = true;
    }
    // This loop runs for every argument, even one matched above; none of these names is matched by
    // the other parsers.
    for (const SeparateValueSwitch &sw : kSeparateValueSwitches) {
      if (std::strcmp(arg, sw.name) != 0)
        continue;
      // A separate-value switch that comes last has no value and is an error rather than being
      // skipped.
      if (i + 1 >= argc) {
        *error = std::string("switch ") + arg + " needs a value";
        return false;
      }
      // A repeated switch keeps its last value; the value is consumed, so a value starting with
      // '-' is not parsed as a switch.
      line->*sw.field = argv[++i];
      known = true;
    }
    if (!known) {
      *error = std::string("unknown switch ") + arg;
      return false;
    }
  }
  // Success says nothing about the operands: each command checks how many it got.
  return true;
}

// A string literal in static storage, so the caller has nothing to free.
const char *UsageText() {
  return "usage: zoxpak COMMAND [SWITCHES] ARCHIVE [FILES...]\n"
         "commands:\n"
         "  a ARCHIVE FILES...  create ARCHIVE from files and folders (folders recursively)\n"
         "  l ARCHIVE           list the entries of an archive or an installer\n"
         "  x ARCHIVE [DEST]    extract into DEST (created when missing; default: the\n"
         "                      current folder), as the installer would\n"
         "  t ARCHIVE           test: decode every entry and check its CRC, write nothing\n"
         "  help [COMMAND]      this text, or the details of one command\n"
         "switches:\n"
         "  -sfx 32|64|MODULE   a: join the archive to the installed 32-bit or 64-bit\n"
         "                      module, or to MODULE: the result is an installer\n"
         "  -z FILE             archive comment (the installer script) from FILE; UTF-8 or\n"
         "                      UTF-16 text with a byte-order mark is stored as UTF-16;\n"
         "                      compressed like the files when that makes it smaller\n"
         "  -messages FILE      a, with -sfx: translate the installer's texts with FILE\n"
         "                      (zoxpak help a tells the format)\n"
         "  -m0..-m5            a: -m0 stores, -m1 (fastest) to -m5 (best) compress;\n"
         "                      default -m3. Data that would not shrink is stored\n"
         "  -nofilters          a: no filters; from -m2 on, x86 code in executables, raw\n"
         "                      images, PCM audio and tables of fixed-width records are\n"
         "                      transformed first where that makes them pack smaller\n"
         "  -s                  a: a solid archive, every file continuing the one before\n"
         "                      (smaller for many similar files; extracted as a whole)\n"
         "  -strict             a: names that break on Windows (case twins, CON, 'a.',\n"
         "                      '?', paths over 259 characters) are errors, not warnings\n"
         "  -x PATTERN          a: leave out files and folders matching PATTERN (* ? [..];\n"
         "                      with a '/' it matches the path below what was named,\n"
         "                      without one the last part of a name); repeatable\n"
         "  -x@LISTFILE         a: the patterns of -x from LISTFILE, one a line\n"
         "  @LISTFILE           a: the files and folders to pack from LISTFILE, one a line\n"
         "  -L                  a: store what symbolic links point to (default: links\n"
         "                      below a named folder are passed over with a warning)\n"
         "  -v                  l: also the method, version, CRC and marks (S solid,\n"
         "                      E encrypted, < > split) of each entry, and the\n"
         "                      installer's module with its version\n"
         "  -y                  x, t: answer every question Yes (to all), read no input\n"
         "  -o-                 x: keep existing files without asking\n"
         "  -o+                 x: replace existing files without asking\n"
         "  -pPASSWORD          x, t: the password of encrypted entries\n"
         "  -bd                 a, x, t: no progress line on the terminal\n"
         "  --                  no switches after this\n"
         "Names are stored as given (relative, '\\' between folders); a name that is\n"
         "absolute or has '..' in it is stored from its last part. Every command ends\n"
         "with a summary line. Exit codes: 0 done, 1 warnings, 2 fatal error, 3 damaged\n"
         "archive, 5 write error, 6 cannot open, 8 out of memory, 9 cannot create,\n"
         "255 cancelled or interrupted. zoxpak --version prints the version; man zoxpak\n"
         "has the manual.\n";
}

// Details exist only for a, l, x and t; any other name, help included, gives nullptr, which the
// caller must check before printing.
const char *CommandHelp(const std::string &command) {
  if (command == "a")
    return "zoxpak a [-m0..-m5] [-s] [-nofilters] [-sfx 32|64|MODULE] [-z SCRIPT]\n"
           "         [-messages FILE] [-strict] [-L] [-bd] [-x PATTERN] [-x@LISTFILE]\n"
           "         ARCHIVE FILES|@LISTFILE...\n"
           "Creates ARCHIVE (or, with -sfx, an installer) from the files and folders\n"
           "named, folders with everything below them, a folder before its contents.\n"
           "The archive is written under a temporary name and renamed when complete:\n"
           "a failed or interrupted run leaves the old archive as it was.\n"
           "Names that would break on Windows are warned about (-strict: refused):\n"
           "two names differing only in case, a part ending in a dot or blank, device\n"
           "names (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension), the\n"
           "characters < > : \" | ? * and control characters, names over 259\n"
           "characters. Symbolic links below a named folder are passed over with a\n"
           "warning; -L stores what they point to. -messages FILE translates the\n"
           "installer: lines \"English text=Translation\"; [strings] (the start) holds\n"
           "messages, [NAME] the texts of dialog NAME; \\n, \\t, \\=, \\#, \\\\ escapes;\n"
           "'#' starts a comment line; in a dialog section \"=120*110\" widens it by\n"
           "120 % and 110 %; \"LTR=RTL\" in [LTR] lays the dialogs out right to left.\n"
           "From -m2 on, files are looked at before they are packed: x86 code in PE and\n"
           "ELF files, PCM wave audio, 24-bit bitmaps and tables of fixed-width records\n"
           "are transformed where that makes them pack smaller, and every decoder\n"
           "(the installer, zoxpak x) transforms them back. -nofilters turns this off.\n";
  if (command == "l")
    return "zoxpak l [-v] ARCHIVE\n"
           "Lists the entries of an archive or an installer with size, packed size,\n"
           "time, attributes and flags, and the archive comment (the installer script).\n"
           "-v adds per entry the method (m0 stored .. m5 best), the version needed to\n"
           "extract, the CRC-32 and the marks S (solid), E (encrypted), < and > (split\n"
           "from or into another volume), and names an installer's module and version.\n";
  if (command == "x")
    return "zoxpak x [-y] [-o-|-o+] [-pPASSWORD] [-bd] ARCHIVE [DEST]\n"
           "Extracts into DEST (made when missing; default: the current folder) with\n"
           "the installer's own extraction code. Questions (replace, password, next\n"
           "volume) are asked on the terminal unless -y answers Yes to all; -o- keeps\n"
           "existing files, -o+ replaces them. Interrupted (Ctrl-C, SIGTERM,\n"
           "SIGHUP), it deletes the file it was writing and exits with 255.\n";
  if (command == "t")
    return "zoxpak t [-y] [-pPASSWORD] [-bd] ARCHIVE\n"
           "Decodes every entry and checks its CRC without writing anything; prints\n"
           "\"All OK\" when every entry is sound.\n";
  return nullptr;
}
