/*
 * Finds an installer module file by its width: ModuleCandidates builds an ordered list of full
 * paths from the environment, the running program's folder and the folders set at build time, and
 * FindInstalledModule returns the first that is a regular file, or an error naming each folder
 * tried.
 */
#include "tools/zoxpak/installed_modules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

// Set by the build: the data folder of the install prefix, and the same folder
// relative to the folder of the installed program.
#ifndef ZOXPAK_MODULE_DIR
#define ZOXPAK_MODULE_DIR "/usr/local/share/zoxpak"
#endif
#ifndef ZOXPAK_MODULE_DIR_FROM_BIN
#define ZOXPAK_MODULE_DIR_FROM_BIN "../share/zoxpak"
#endif

namespace {

// The folder of the running program, links resolved.
std::string ProgramFolder() {
  char path[PATH_MAX];
  // readlink adds no NUL, so the length it returns bounds the string; on failure, or for a program
  // directly under '/', the folder is empty and the candidates built from it are left out.
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0)
    return "";
  std::string program(path, static_cast<size_t>(n));
  size_t slash = program.rfind('/');
  return slash == std::string::npos ? "" : program.substr(0, slash);
}

bool IsFile(const std::string &path) {
  struct stat info;
  // stat follows links, so a link to a module counts, but a folder of that name does not.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool IsModuleWidth(const std::string &value) { return value == "32" || value == "64"; }

std::vector<std::string> ModuleCandidates(const std::string &width) {
  std::string file = "zoxsfx" + width + ".exe";
  std::vector<std::string> candidates;
  if (const char *dir = std::getenv("ZOXPAK_MODULE_DIR"); dir != nullptr && *dir != 0)
    candidates.push_back(std::string(dir) + "/" + file);
  std::string folder = ProgramFolder();
  if (!folder.empty())
    candidates.push_back(folder + "/" ZOXPAK_MODULE_DIR_FROM_BIN "/" + file);
  candidates.push_back(ZOXPAK_MODULE_DIR "/" + file);
  if (!folder.empty())
    candidates.push_back(folder + "/../w" + width + "/" + file);
  return candidates;
}

bool FindInstalledModule(const std::string &width, std::string *path, std::string *error) {
  std::vector<std::string> candidates = ModuleCandidates(width);
  for (const std::string &candidate : candidates) {
    if (IsFile(candidate)) {
      *path = candidate;
      return true;
    }
  }
  *error = "the " + width + "-bit module zoxsfx" + width + ".exe is not installed; looked in";
  for (size_t i = 0; i < candidates.size(); i++)
    *error += (i == 0 ? " " : ", ") + candidates[i].substr(0, candidates[i].rfind('/'));
  *error += " (give its path with -sfx FILE, or install it with scripts/install.sh)";
  return false;
}
