// How the headless user interface answers the prompts of ui/prompts.h: from a policy
// the caller sets (tests, the packer's -y, -o- and -p options), or by asking on the
// terminal. Nothing here is shown in a window.
//
// The defaults read no input and change nothing on disk: a replace question is
// answered No, a password question gets no password, a missing volume is given up.
#pragma once

#include <stdio.h>

#include "platform/system_types.h"

// The first value of each is the default.
enum class ReplaceAnswer {
  kNo,
  kYes,
  kYesToAll,
  kNoToAll,
  kRename,       // with the name given alongside; without one the rename is cancelled
  kCancel,
  kAskTerminal,  // ask on the terminal
  kUnavailable,  // as a prompt that cannot be shown: the answer stays as it was
};

enum class PasswordAnswer {
  kNone,         // as OK on an empty field: no password, asked again next time
  kGiven,        // the password given alongside
  kCancel,
  kAskTerminal,  // asked on the terminal, without echo
  kUnavailable,
};

enum class NextVolumeAnswer {
  kGiveUp,       // Cancel
  kAccept,       // OK: try again, under the name given alongside when there is one
  kAskTerminal,
  kUnavailable,
};

// The standing answers. renameTo is the new name for kRename (at most 79 characters
// are taken, as in the rename dialog).
void SetReplacePolicy(ReplaceAnswer answer, const char *renameTo = nullptr);
void SetPasswordPolicy(PasswordAnswer answer, const char *password = nullptr);
void SetNextVolumePolicy(NextVolumeAnswer answer, const char *volumeName = nullptr);

// Answers given to the next replace questions, in order, before the standing one (a
// test walks a sequence such as Rename, a cancelled rename, then No). kRename with a
// null name stands for a rename prompt that is cancelled. False when the queue (16
// answers) is full.
bool QueueReplaceAnswer(ReplaceAnswer answer, const char *renameTo = nullptr);

// Where kAskTerminal reads the answers and writes the questions: standard input and
// standard error unless set (tests pass files).
void SetPromptTerminal(FILE *input, FILE *output);

// What has been asked since the last reset.
struct HeadlessPromptRecord {
  int passwordPrompts;
  char lastPasswordFile[1024];
  int nextVolumePrompts;
  char lastVolumeName[1024];
  int replacePrompts;
  char lastReplaceName[1024];
  uint64 lastReplaceSize;
  uint32 lastReplaceDosTime;
  int renamePrompts;
};
const HeadlessPromptRecord &HeadlessPromptsAsked();

// The default policies, an empty queue and record, the standard terminal.
void ResetHeadlessPrompts();
