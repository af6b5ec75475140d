// The questions the extraction asks the user: the password of encrypted entries, the
// next volume of a set, and what to do with a file that exists already. The Win32
// user interface shows them as modal dialogs owned by the start dialog; the headless
// one answers from the policy its caller sets (ui/headless/prompt_policy.h).
//
// Every answer that ends the run sets installerState.cancelState to 1; the callers
// stop at their next test of it.
#pragma once

#include "platform/system_types.h"

// Room for a password: at most 127 characters and the terminator.
constexpr size_t kPasswordSize = 128;
// Room for the name buffers that AskNextVolume and AskReplace take and change.
constexpr size_t kPromptNameSize = 1024;
// A new name typed in the rename prompt has at most this many characters.
constexpr size_t kMaxRenameLength = 79;

// The password for fileName, asked once per run: when installerState.password is
// empty the user is asked, else it is given again without a question. password
// receives it (kPasswordSize bytes). True when a password is there; false and empty
// when the user gave none (asked again next time) or cancelled (cancelState 1).
bool AskPassword(const char *fileName, char *password);

// The next volume is missing. volumeName (kPromptNameSize bytes) holds the expected
// name and receives the name the user wants tried. 1: try it; 0: the user gave up,
// or the prompt could not be shown (so a caller that retries on 1 never loops
// without the user).
int AskNextVolume(char *volumeName);

// Answers for AskReplace.
constexpr char kReplaceYes = 'Y';     // replace: the existing file's attributes are 0 now
constexpr char kReplaceNo = 'N';      // keep the existing file
constexpr char kReplaceRename = 'R';  // write under the name now in the buffer
constexpr char kReplaceCancel = 'C';  // the run ends (cancelState 1)

// The file fileName (kPromptNameSize bytes) exists; the new one has newSize bytes and
// the MS-DOS date (high 16 bits) and time (low 16 bits) newDosTime. Answers at once
// when installerState.overwriteAll (Yes) or skipAll (No) is set; Yes to All and No to
// All set them for the rest of the run. For Rename, fileName receives the new name
// (at most kMaxRenameLength characters, as typed: with or without a folder part).
// When the prompt cannot be shown at all, *answer is left as it was.
void AskReplace(char *answer, char *fileName, uint64 newSize, uint32 newDosTime);
