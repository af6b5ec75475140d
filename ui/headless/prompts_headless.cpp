// Headless backend of the prompts: the answers of the caller's policy, or questions
// on the terminal. Standing answers that would make a caller ask again for ever (a
// rename to the very name asked about, a volume accepted again under a name that did
// not appear) are not given a second time.
#include "ui/headless/prompt_policy.h"

#include <string.h>

#include "platform/find.h"
#include "platform/path_names.h"
#include "platform/strings.h"
#include "ui/headless/terminal_line.h"
#include "ui/log.h"
#include "ui/prompt_backend.h"
#include "ui/prompts.h"
#include "ui/text.h"

namespace {

constexpr int kQueueCapacity = 16;

// hasName tells a null name from an empty one: a queued empty name is still a name.
struct QueuedReplace {
  ReplaceAnswer answer;
  bool hasName;
  char name[kMaxRenameLength + 1];
};

// How the rename prompt that follows a Rename answer is answered.
enum class RenameSource { kCancelled, kName, kTerminal };

// Zeroed, every answer is its first enum value, and both streams are null, which means standard
// input and standard error.
struct Policy {
  ReplaceAnswer replace;
  bool hasRenameTo;
  char renameTo[kMaxRenameLength + 1];
  QueuedReplace queue[kQueueCapacity];
  int queued;
  int nextQueued;
  // Set by each replace answer and read by the next ShowRenamePrompt. ShowReplacePrompt resets it
  // on each call.
  RenameSource renameSource;
  char pendingName[kMaxRenameLength + 1];

  PasswordAnswer password;
  char passwordText[kPasswordSize];

  NextVolumeAnswer nextVolume;
  char volumeName[kPromptNameSize];
  // The volume name that kAccept gave last. SetNextVolumePolicy and ResetHeadlessPrompts clear it.
  char lastAccepted[kPromptNameSize];

  FILE *input;
  FILE *output;
};

// Zero is the default policy (the first value of each answer).
Policy policy;
HeadlessPromptRecord record;

// Copies text into a buffer of size bytes, cut and always terminated.
void CopyCut(char *dest, const char *text, size_t size) {
  size_t n = 0;
  while (text != nullptr && n + 1 < size && text[n] != 0) n++;
  if (n > 0) memcpy(dest, text, n);
  dest[n] = 0;
}

FILE *TerminalInput() { return policy.input != nullptr ? policy.input : stdin; }
FILE *TerminalOutput() { return policy.output != nullptr ? policy.output : stderr; }

bool AskLine(const char *question, char *line, size_t size, bool hideInput = false) {
  fputs(question, TerminalOutput());
  return ReadTerminalLine(TerminalInput(), TerminalOutput(), line, size, hideInput);
}

// ---- password ----

int AskPasswordOnTerminal(const char *fileName, char *password) {
  fprintf(TerminalOutput(), "%s\n  %s\n", "Enter password for the encrypted file:", fileName);
  char line[kPasswordSize];
  // hideInput is true, so the password is read without echo; the local copy is wiped after it is
  // copied out.
  if (!AskLine("Password: ", line, sizeof(line), true))
    return kPromptFailed;
  CopyCut(password, line, kPasswordSize);
  memset(line, 0, sizeof(line));
  return kPromptOk;
}

// ---- next volume ----

int AskVolumeOnTerminal(char *volumeName) {
  fprintf(TerminalOutput(),
          "Next volume is required:\n  %s\n"
          "Press Enter to try again, type another name, or q to stop: ",
          volumeName);
  char line[kPromptNameSize];
  if (!ReadTerminalLine(TerminalInput(), TerminalOutput(), line, sizeof(line), false))
    return kPromptFailed;
  // Only a lone "q" stops; an empty line keeps the name, which means trying it again.
  if (strcmp(line, "q") == 0)
    return kPromptCancel;
  if (line[0] != 0)
    CopyCut(volumeName, line, kPromptNameSize);
  return kPromptOk;
}

int AcceptVolume(char *volumeName) {
  // A name given with the policy replaces the one asked for.
  if (policy.volumeName[0] != 0)
    CopyCut(volumeName, policy.volumeName, kPromptNameSize);
  // The name accepted last time is missing still: trying it again cannot help.
  if (strcmp(volumeName, policy.lastAccepted) == 0)
    return kPromptCancel;
  CopyCut(policy.lastAccepted, volumeName, kPromptNameSize);
  return kPromptOk;
}

// ---- replace ----

// Sizes of 4 GB and more, which FormatNumber cannot take: plain digits.
void DecimalText(uint64 value, char *out) {
  char reversed[24];
  int length = 0;
  // The do/while writes "0" for zero. For example, 5000000000 gives "5000000000".
  do {
    reversed[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < length; i++)
    out[i] = reversed[length - 1 - i];
  out[length] = 0;
}

// The MS-DOS date and time as year-month-day hours:minutes.
void DosTimeText(uint32 dosTime, char *out, size_t size) {
  // DOS layout: year from 1980 in bits 25 and up, month in 21–24, day in 16–20, hour in 11–15,
  // minute in 5–10. The seconds are dropped.
  snprintf(out, size, "%04u-%02u-%02u %02u:%02u", (dosTime >> 25) + 1980, (dosTime >> 21) & 15,
           (dosTime >> 16) & 31, (dosTime >> 11) & 31, (dosTime >> 5) & 63);
}

void PrintFileLine(const char *label, uint64 size, uint32 dosTime, bool showSize) {
  char date[32];
  DosTimeText(dosTime, date, sizeof(date));
  FILE *out = TerminalOutput();
  fprintf(out, "  %s", label);
  if (showSize) {
    char number[32];
    // FormatNumber takes 32 bits, so sizes of 4 GiB and more are printed without commas.
    if (size <= 0xFFFFFFFFu)
      FormatNumber(static_cast<uint32>(size), number);
    else
      DecimalText(size, number);
    fprintf(out, " %s %s,", number, LoadText(IDS_BYTES));
  }
  fprintf(out, " %s %s\n", LoadText(IDS_MODIFIED_ON), date);
}

// The terminal form of REPLACEFILEDLG: the existing file and the new one, then one
// letter per button.
int AskReplaceOnTerminal(const char *fileName, uint64 newSize, uint32 newDosTime) {
  FILE *out = TerminalOutput();
  fprintf(out, "The following file already exists:\n  %s\n", fileName);
  FindData existing;
  // The file lines appear only when the existing file is found. The new size is left out only when
  // the existing entry is a folder and the new size is 0.
  if (FindFile::FastFind(fileName, nullptr, &existing)) {
    PrintFileLine("existing:", existing.size, existing.dosTime, !existing.isDir);
    PrintFileLine("new:     ", newSize, newDosTime, !existing.isDir || newSize != 0);
  }
  for (;;) {
    char line[16];
    if (!AskLine("Replace it? [y]es, [n]o, [a]ll, [s]kip all, [r]ename, [c]ancel: ", line,
                 sizeof(line)))
      return kPromptFailed;
    // OR with 0x20 folds ASCII capitals, so "Y" works. An empty line or any other letter falls
    // through and asks again.
    switch (line[0] | 0x20) {
      case 'y':
        return kReplaceResultYes;
      case 'n':
        return kReplaceResultNo;
      case 'a':
        return kReplaceResultYesToAll;
      case 's':
        return kReplaceResultNoToAll;
      case 'r':
        // This tells the rename prompt that follows to ask on the terminal too.
        policy.renameSource = RenameSource::kTerminal;
        return kReplaceResultRename;
      case 'c':
        return kReplaceResultCancel;
    }
  }
}

// A rename to the name asked about would ask the same question again.
bool RenamesToItself(const char *fileName, const char *newName) {
  // When PointToName leaves newName as it is, newName is compared with PointToName of fileName;
  // otherwise it is compared with the whole fileName. The comparison ignores case: "out\a.txt" and
  // "A.TXT" match.
  const char *compared = PointToName(newName) == newName ? PointToName(fileName) : fileName;
  return StrIComp(compared, newName) == 0;
}

int ReplaceResultOf(ReplaceAnswer answer) {
  switch (answer) {
    case ReplaceAnswer::kYes:
      return kReplaceResultYes;
    case ReplaceAnswer::kNo:
      return kReplaceResultNo;
    case ReplaceAnswer::kYesToAll:
      return kReplaceResultYesToAll;
    case ReplaceAnswer::kNoToAll:
      return kReplaceResultNoToAll;
    case ReplaceAnswer::kRename:
      return kReplaceResultRename;
    case ReplaceAnswer::kCancel:
      return kReplaceResultCancel;
    // kAskTerminal and kUnavailable land here, as a prompt that cannot be shown.
    default:
      return kPromptFailed;
  }
}

// The next queued answer, which also decides the rename that may follow.
int TakeQueuedAnswer() {
  // Callers check that queued > 0. Once the last answer is taken, both indices go back to 0, so
  // the queue fills from the start again.
  const QueuedReplace &next = policy.queue[policy.nextQueued++];
  if (policy.nextQueued == policy.queued)
    policy.nextQueued = policy.queued = 0;
  // A queued kRename with a null name makes the rename prompt cancel.
  policy.renameSource = next.hasName ? RenameSource::kName : RenameSource::kCancelled;
  CopyCut(policy.pendingName, next.name, sizeof(policy.pendingName));
  return ReplaceResultOf(next.answer);
}

int StandingReplaceAnswer(const char *fileName) {
  if (policy.replace != ReplaceAnswer::kRename)
    return ReplaceResultOf(policy.replace);
  // A standing rename without a name, or to the name asked about, answers kPromptFailed rather
  // than renaming again and again.
  if (!policy.hasRenameTo || RenamesToItself(fileName, policy.renameTo))
    return kPromptFailed;
  policy.renameSource = RenameSource::kName;
  CopyCut(policy.pendingName, policy.renameTo, sizeof(policy.pendingName));
  return kReplaceResultRename;
}

}  // namespace

void SetReplacePolicy(ReplaceAnswer answer, const char *renameTo) {
  policy.replace = answer;
  // Unlike a queued answer, an empty name counts as no name here.
  policy.hasRenameTo = renameTo != nullptr && renameTo[0] != 0;
  CopyCut(policy.renameTo, renameTo, sizeof(policy.renameTo));
}

bool QueueReplaceAnswer(ReplaceAnswer answer, const char *renameTo) {
  if (policy.queued == kQueueCapacity)
    return false;
  QueuedReplace &slot = policy.queue[policy.queued++];
  slot.answer = answer;
  slot.hasName = renameTo != nullptr;
  CopyCut(slot.name, renameTo, sizeof(slot.name));
  return true;
}

void SetPasswordPolicy(PasswordAnswer answer, const char *password) {
  policy.password = answer;
  CopyCut(policy.passwordText, password, sizeof(policy.passwordText));
}

void SetNextVolumePolicy(NextVolumeAnswer answer, const char *volumeName) {
  policy.nextVolume = answer;
  CopyCut(policy.volumeName, volumeName, sizeof(policy.volumeName));
  // Cleared, so the new policy may accept any name once more.
  policy.lastAccepted[0] = 0;
}

void SetPromptTerminal(FILE *input, FILE *output) {
  policy.input = input;
  policy.output = output;
}

const HeadlessPromptRecord &HeadlessPromptsAsked() { return record; }

void ResetHeadlessPrompts() {
  memset(&policy, 0, sizeof(policy));
  memset(&record, 0, sizeof(record));
}

int ShowPasswordPrompt(const char *fileName, char *password) {
  record.passwordPrompts++;
  CopyCut(record.lastPasswordFile, fileName, sizeof(record.lastPasswordFile));
  switch (policy.password) {
    case PasswordAnswer::kNone:
      // OK with an empty password.
      password[0] = 0;
      return kPromptOk;
    case PasswordAnswer::kGiven:
      CopyCut(password, policy.passwordText, kPasswordSize);
      return kPromptOk;
    case PasswordAnswer::kCancel:
      return kPromptCancel;
    case PasswordAnswer::kAskTerminal:
      return AskPasswordOnTerminal(fileName, password);
    default:
      return kPromptFailed;
  }
}

int ShowNextVolumePrompt(char *volumeName) {
  record.nextVolumePrompts++;
  CopyCut(record.lastVolumeName, volumeName, sizeof(record.lastVolumeName));
  switch (policy.nextVolume) {
    case NextVolumeAnswer::kGiveUp:
      return kPromptCancel;
    case NextVolumeAnswer::kAccept:
      return AcceptVolume(volumeName);
    case NextVolumeAnswer::kAskTerminal:
      return AskVolumeOnTerminal(volumeName);
    default:
      return kPromptFailed;
  }
}

int ShowReplacePrompt(const char *fileName, uint64 newSize, uint32 newDosTime) {
  record.replacePrompts++;
  CopyCut(record.lastReplaceName, fileName, sizeof(record.lastReplaceName));
  record.lastReplaceSize = newSize;
  record.lastReplaceDosTime = newDosTime;
  // Reset first, so that only a Rename answer from this call can feed the rename prompt.
  policy.renameSource = RenameSource::kCancelled;
  // Queued answers come before the terminal and the standing answer.
  if (policy.queued > 0)
    return TakeQueuedAnswer();
  if (policy.replace == ReplaceAnswer::kAskTerminal)
    return AskReplaceOnTerminal(fileName, newSize, newDosTime);
  return StandingReplaceAnswer(fileName);
}

int ShowRenamePrompt(char *fileName) {
  record.renamePrompts++;
  switch (policy.renameSource) {
    case RenameSource::kName:
      // fileName must hold kMaxRenameLength + 1 bytes.
      CopyCut(fileName, policy.pendingName, kMaxRenameLength + 1);
      return kPromptOk;
    case RenameSource::kTerminal: {
      fprintf(TerminalOutput(), "Rename file\n  %s\n", fileName);
      char line[kPromptNameSize];
      // A failed read or an empty line cancels the rename.
      if (!AskLine("to (empty: keep asking): ", line, sizeof(line)) || line[0] == 0)
        return kPromptCancel;
      CopyCut(fileName, line, kMaxRenameLength + 1);
      return kPromptOk;
    }
    default:
      return kPromptCancel;
  }
}
