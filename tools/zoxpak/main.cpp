// zoxpak: the packer that makes archives and installers, and lists them.
#include <cstdio>
#include <cstring>

#include "platform/charset.h"
#include "run/error_handler.h"
#include "tools/zoxpak/commands.h"

namespace {

struct Command {
  const char *name;
  int (*run)(const CommandLine &line);
};

// main looks through these in order and runs a command only when its letter matches a name here
// exactly.
const Command kCommands[] = {
    {"a", RunAdd},
    {"l", RunList},
    {"x", RunExtract},
    {"t", RunTest},
};

}  // namespace

// stdout is flushed first so that lines already printed come out before the message when both
// streams reach one terminal or file.
int ToolError(int code, const std::string &message) {
  std::fflush(stdout);
  std::fprintf(stderr, "zoxpak: %s\n", message.c_str());
  return code;
}

void ToolWarning(const std::string &message) {
  std::fflush(stdout);
  std::fprintf(stderr, "zoxpak: warning: %s\n", message.c_str());
}

#ifndef ZOXPAK_VERSION
#define ZOXPAK_VERSION "unknown"
#endif

int main(int argc, char **argv) {
  InitLeadByteTable();
  // --version and help are checked before parsing, so they need no command; --version counts only
  // as the sole argument.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("zoxpak %s\n", ZOXPAK_VERSION);
    return kExitSuccess;
  }
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                    std::strcmp(argv[1], "help") == 0)) {
    // help alone prints the usage; help with a name prints that command's details, and an unknown
    // name is a fatal error.
    if (argc < 3) {
      std::fputs(UsageText(), stdout);
      return kExitSuccess;
    }
    const char *help = CommandHelp(argv[2]);
    if (help == nullptr)
      return ToolError(kExitFatal, std::string("help: no command '") + argv[2] + "'; commands: a, l, x, t");
    std::fputs(help, stdout);
    return kExitSuccess;
  }
  CommandLine line;
  std::string error;
  // A parse failure prints the usage to standard error before the message and returns kExitFatal.
  if (!ParseCommandLine(argc, argv, &line, &error)) {
    std::fputs(UsageText(), stderr);
    return ToolError(kExitFatal, error);
  }
  for (const Command &command : kCommands)
    if (line.command == command.name)
      return command.run(line);
  std::fputs(UsageText(), stderr);
  return ToolError(kExitFatal, "unknown command '" + line.command + "'");
}
