// ParseCommandLine: the command-line tail and the silent switch.
#include "run/command_line.h"

#include "platform/strings.h"
#include "run/installer_state.h"

namespace {

constexpr size_t kMaxTail = sizeof(InstallerState::commandLineTail) - 1;

// The switch at tail[i]: "-s" at the start of a word, or "/s" anywhere, ending the
// word. The letter is tested before the character after it is read.
bool IsSilentSwitch(const char *tail, size_t i) {
  bool start = tail[i] == '/' || (tail[i] == '-' && (i == 0 || tail[i - 1] == ' '));
  if (!start || (tail[i + 1] != 's' && tail[i + 1] != 'S'))
    return false;
  return tail[i + 2] == 0 || tail[i + 2] == ' ';
}

}  // namespace

void ParseCommandLine(const char *commandLine) {
  char *tail = installerState.commandLineTail;
  tail[0] = 0;
  const char *p = commandLine;
  if (*p == '"') {
    p = StrChr(p + 1, '"');
    if (p == nullptr)
      return;
  }
  const char *start = StrPBrk(p, " /");
  if (start == nullptr)
    return;
  size_t length = StrLen(start);
  if (length > kMaxTail)
    length = kMaxTail;
  MemCpy(tail, start, length);
  tail[length] = 0;

  int quotes = 0;
  bool sawText = false;
  for (size_t i = 0; tail[i] != 0; i++) {
    if (tail[i] == '"')
      quotes++;
    if (tail[i] != ' ')
      sawText = true;
    if (quotes % 2 == 0 && IsSilentSwitch(tail, i)) {
      installerState.silentMode = 1;
      installerState.silentFromCommandLine = true;
      break;
    }
  }
  if (!sawText)
    tail[0] = 0;
}
