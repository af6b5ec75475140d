/*
 * Writes the archive under a mkstemp name beside its final path and records that name for a signal
 * handler that deletes it on an interrupt. Commit syncs the file, gives it the usual mode and
 * renames it over the final path; Discard, run by the destructor and on each failure, closes and
 * deletes any temporary file still pending.
 */
#include "tools/zoxpak/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The temporary file of the run, deleted by the signal handler when the packer is
// interrupted. Only async-signal-safe calls are made there.
char pendingTemporary[4096];

void RemovePendingAndExit(int signal) {
  if (pendingTemporary[0] != 0)
    unlink(pendingTemporary);
  // The exit status follows the shell convention, e.g. 130 for SIGINT (2).
  _exit(128 + signal);
}

void SetPending(const std::string &path) {
  // A path that does not fit is not recorded, and its file is then not deleted on a signal.
  if (path.size() >= sizeof(pendingTemporary))
    return;
  std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
  struct sigaction action {};
  action.sa_handler = RemovePendingAndExit;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    sigaction(sig, &action, nullptr);
}

void ClearPending() { pendingTemporary[0] = 0; }

}  // namespace

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (stream != nullptr) {
    std::fclose(stream);
    stream = nullptr;
  }
  if (!temporaryPath.empty()) {
    unlink(temporaryPath.c_str());
    temporaryPath.clear();
    ClearPending();
  }
}

bool OutputFile::Create(const std::string &path, std::string *error) {
  finalPath = path;
  std::vector<char> name(path.begin(), path.end());
  // mkstemp replaces the six X's; keeping the temporary file in the final folder keeps both names
  // on one filesystem, where rename can move it.
  for (char c : std::string(".tmpXXXXXX"))
    name.push_back(c);
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  temporaryPath = name.data();
  SetPending(temporaryPath);
  stream = fdopen(fd, "w+b");
  if (stream == nullptr) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    close(fd);
    // The stream is null here, so Discard only deletes the file.
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string *error) {
  int fd = fileno(stream);
  bool ok = std::fflush(stream) == 0 && fsync(fd) == 0;
  // mkstemp makes the file private; give it the mode a new file of the user gets.
  mode_t mask = umask(0);
  umask(mask);
  ok = ok && fchmod(fd, 0666 & ~mask) == 0;
  // fclose runs even when an earlier step failed, so the stream is closed on every path through
  // Commit.
  ok = std::fclose(stream) == 0 && ok;
  stream = nullptr;
  if (!ok) {
    *error = "write error in " + finalPath + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  if (rename(temporaryPath.c_str(), finalPath.c_str()) != 0) {
    *error = "cannot create " + finalPath + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  temporaryPath.clear();
  ClearPending();
  return true;
}
