// zoxpak x and zoxpak t: extract or test an archive or an installer with the
// installer's own extraction driver, so that what the packer extracts is what the
// installer would. The driver extracts into the current folder: x makes DEST (when
// missing) the current folder first, as the installer's Install button does.
//
// Questions go to the terminal unless the switches answer them: -y answers every
// question Yes (Yes to All for replacing) and never reads input, -o- keeps existing
// files, -pPASSWORD gives the password. The exit code is the installer's.
//
// Interrupted (SIGINT, SIGTERM, SIGHUP), the run is cancelled as the installer's
// Cancel button cancels it: the next checkpoint of the driver ends it with exit code
// 255, and the file being written is deleted on the way out.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "archive/archive.h"
#include "extract/extractor.h"
#include "platform/charset.h"
#include "platform/strings.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "tools/zoxpak/commands.h"
#include "tools/zoxpak/progress_line.h"
#include "ui/headless/prompt_policy.h"
#include "ui/text.h"

namespace {

// Every question of the run, as the switches answer it. A retried write is never
// answered Retry by a policy (it would retry for ever): the headless default, Cancel,
// stays.
void SetPrompts(const CommandLine &line) {
  if (line.yesToAll) {
    SetReplacePolicy(ReplaceAnswer::kYesToAll);
    SetPasswordPolicy(PasswordAnswer::kNone);
    SetNextVolumePolicy(NextVolumeAnswer::kGiveUp);
  } else {
    SetReplacePolicy(ReplaceAnswer::kAskTerminal);
    SetPasswordPolicy(PasswordAnswer::kAskTerminal);
    SetNextVolumePolicy(NextVolumeAnswer::kAskTerminal);
  }
  if (line.keepExisting) installerState.skipAll = true;
  if (line.overwriteAll) SetReplacePolicy(ReplaceAnswer::kYesToAll);
  if (line.passwordGiven) SetPasswordPolicy(PasswordAnswer::kGiven, line.password.c_str());
}

void CancelRun(int) { installerState.cancelState = 1; }

// The signal only marks the run cancelled: the driver ends it at its next checkpoint,
// which is never far (every read and write of packed data). Reads of the terminal
// are not restarted, so that a question being asked ends too. A second signal ends
// the process at once.
void CancelOnSignals() {
  struct sigaction action {};
  action.sa_handler = CancelRun;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    sigaction(sig, &action, nullptr);
}

// Whether name holds an archive, as the installer checks its own file when it reads
// its script: "Cannot open" or "unknown format or damaged" otherwise, with the exit
// code to end with.
bool CheckArchive(const std::string &name, int *code) {
  Archive archive;
  if (!archive.OpenOrReport(name.c_str(), nullptr)) {
    *code = kExitOpen;
    return false;
  }
  if (!archive.IsArchive(true)) {
    *code = errorHandler.exitCode != kExitSuccess ? errorHandler.exitCode : kExitFatal;
    ToolError(*code, name + ": " + LoadText(IDS_UNKNOWN_FORMAT));
    return false;
  }
  return true;
}

// Makes dest (with its parents) and the current folder.
bool EnterDestination(const std::string &dest) {
  std::error_code error;
  std::filesystem::create_directories(dest, error);
  if (chdir(dest.c_str()) == 0) return true;
  ToolError(kExitCreate, "cannot create or enter the folder " + dest);
  return false;
}

// The run's exit code, raised to "user break" when the run was cancelled and nothing
// else was recorded, as the installer ends its run.
int EndOfRun() {
  if (errorHandler.exitCode == kExitSuccess && installerState.cancelState != 0)
    SetErrorCode(kExitUserBreak);
  MemSet(installerState.password, 0, sizeof(installerState.password));
  std::fflush(stdout);
  return errorHandler.exitCode;
}

// One line at the end: what the archive holds and how the run went.
void PrintSummary(const char *archiveName, bool extract, double seconds) {
  uint64 files = 0, folders = 0, bytes = 0;
  Archive archive;
  if (archive.Open(archiveName) && archive.IsArchive(false)) {
    while (archive.ReadHeader() != 0 && archive.curHeaderType != kEndArcHead) {
      if (archive.curHeaderType == kFileHead && (archive.fileHead.flags & kFileSplitBefore) == 0) {
        if (archive.IsDirectory()) {
          folders++;
        } else {
          files++;
          bytes += archive.fileHead.fullUnpSize;
        }
      }
      archive.SeekToNext();
    }
  }
  std::printf("%s %llu files, %llu folders, %llu bytes; %d errors in %.1f s\n", extract ? "Extracted" : "Tested",
              static_cast<unsigned long long>(files), static_cast<unsigned long long>(folders),
              static_cast<unsigned long long>(bytes), installerState.errorLineCount, seconds);
}

int RunDriver(const CommandLine &line, ExtractMode mode) {
  double start = MonotonicSeconds();
  bool extract = mode == ExtractMode::kExtract;
  size_t maxOperands = extract ? 2 : 1;
  if (line.operands.empty() || line.operands.size() > maxOperands)
    return ToolError(kExitFatal, extract ? "x: give an archive and at most one destination folder"
                                         : "t: give one archive");
  SetPrompts(line);
  CancelOnSignals();
  // The driver's checkpoints stay quiet for 100 ms after the first one: started
  // here, that time is over before much is written, and an interruption acts at
  // the next checkpoint.
  CheckUserBreak();
  int code = kExitSuccess;
  if (!CheckArchive(line.operands[0], &code)) return code;

  // The archive's full name: the driver opens it again after the folder changed.
  char full[PATH_MAX];
  if (realpath(line.operands[0].c_str(), full) == nullptr || std::string(full).size() >= 1024)
    return ToolError(kExitOpen, line.operands[0] + ": cannot take its full name");
  StrCpy(installerState.modulePath, full);
  if (extract && !EnterDestination(line.operands.size() > 1 ? line.operands[1] : "."))
    return kExitCreate;

  StartExtraction(full, mode);
  code = EndOfRun();
  if (!extract && code == kExitSuccess) std::printf("All OK\n");
  PrintSummary(full, extract, MonotonicSeconds() - start);
  std::fflush(stdout);
  return code;
}

}  // namespace

int RunExtract(const CommandLine &line) { return RunDriver(line, ExtractMode::kExtract); }

int RunTest(const CommandLine &line) { return RunDriver(line, ExtractMode::kTest); }
