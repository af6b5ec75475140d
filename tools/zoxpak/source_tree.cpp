/*
 * Walks each command-line input depth first and fills a SourceScan with its entries in the order
 * they are stored. ScanSources makes one Scanner per call and hands it each input. AddInput turns
 * the input path into a stored name, then AddPath and AddFolderContents recurse, adding each
 * folder entry before its sorted children. Two pieces of state span the whole call: openFolders,
 * the stack of folder identities used to catch link loops, and names, which catches duplicate
 * stored names across all inputs. The first failure stops the scan, through Fail, which sets the
 * message and the exit code.
 */
#include "tools/zoxpak/source_tree.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "run/error_handler.h"
#include "tools/zoxpak/host_names.h"

namespace {

class Scanner {
 public:
  Scanner(const std::vector<FileIdentity> &exclude, const ScanOptions &options, SourceScan *scan,
          std::string *error)
      : exclude(exclude), followLinks(options.followLinks), patterns(options.exclusions), scan(scan), error(error) {}

  bool AddInput(const std::string &path);

 private:
  bool AddPath(const std::string &diskPath, const std::string &storedName, bool named);
  bool AddFolderContents(const std::string &diskPath, const std::string &storedPrefix);
  bool Excluded(const struct stat &info) const;
  bool LeftOut(const std::string &storedName) const;
  // Returns false so that a caller can end with "return Fail(...)". Unreadable paths pass
  // kExitOpen; every other failure keeps kExitFatal.
  bool Fail(const std::string &message, int code = kExitFatal) {
    *error = message;
    scan->failureCode = code;
    return false;
  }

  // A reference, like patterns: the caller's vectors must outlive the Scanner, which ScanSources
  // keeps by making it a local.
  const std::vector<FileIdentity> &exclude;
  bool followLinks;
  const std::vector<std::string> &patterns;
  // The folders being scanned, outermost first: a link to one of them is a loop.
  std::vector<FileIdentity> openFolders;
  SourceScan *scan;
  std::string *error;
  // The stored names of every entry added so far, from all inputs, compared byte for byte.
  std::set<std::string> names;
};

// The stored name of a command-line path: its relative parts joined with '\',
// without "." parts. Absolute paths and paths with ".." keep their last part only,
// so that no stored name climbs out of the folder it is extracted into.
std::string StoredNameOfInput(const std::string &path) {
  std::vector<std::string> parts;
  bool climbs = !path.empty() && path[0] == '/';
  size_t start = 0;
  // The "<=" reads the part after the last '/' too. For example, "a/./b/" gives the parts "a" and
  // "b", and the empty parts are dropped.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..")
      climbs = true;
    else if (!part.empty() && part != ".")
      parts.push_back(part);
    start = end + 1;
  }
  if (climbs) {
    // realpath resolves the ".." parts, so the name comes from the resolved path. When realpath
    // fails, the last part of the path as typed is used instead.
    char *real = realpath(path.c_str(), nullptr);
    std::string last = real != nullptr ? LastPathPart(real) : LastPathPart(path);
    std::free(real);
    // Only the root folder gets an empty name here; AddInput then stores its contents without a
    // folder entry of its own.
    return last == "/" ? "" : last;
  }
  std::string name;
  for (const std::string &part : parts)
    name += (name.empty() ? "" : "\\") + part;
  return name;
}

bool Scanner::Excluded(const struct stat &info) const {
  for (const FileIdentity &id : exclude)
    if (id.device == info.st_dev && id.inode == info.st_ino)
      return true;
  return false;
}

bool Scanner::LeftOut(const std::string &storedName) const {
  std::string path = storedName;
  for (char &c : path)
    c = c == '\\' ? '/' : c;
  // When there is no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken.
  std::string last = path.substr(path.rfind('/') + 1);
  for (const std::string &pattern : patterns) {
    bool whole = pattern.find('/') != std::string::npos;
    if (fnmatch(pattern.c_str(), whole ? path.c_str() : last.c_str(), whole ? FNM_PATHNAME : 0) == 0)
      return true;
  }
  return false;
}

bool Scanner::AddInput(const std::string &path) {
  struct stat info;
  // stat follows links, so a link named on the command line is checked through to what it points
  // to.
  if (stat(path.c_str(), &info) != 0)
    return Fail("cannot open " + path + ": " + std::strerror(errno), kExitOpen);
  if (path.find('\\') != std::string::npos)
    return Fail("the name " + path + " has a '\\', which separates folders in an archive");
  std::string stored = StoredNameOfInput(path);
  // An empty name means the input is stored as its bare contents. Its identity is pushed so that
  // links back into it count as loops.
  if (stored.empty()) {
    if (!S_ISDIR(info.st_mode))
      return Fail("cannot store " + path + " without a name");
    openFolders.push_back({info.st_dev, info.st_ino});
    return AddFolderContents(path, "");
  }
  return AddPath(path, stored, true);
}

bool Scanner::AddPath(const std::string &diskPath, const std::string &storedName, bool named) {
  // Checked before lstat, so a path that is left out is never opened and need not exist.
  if (LeftOut(storedName))
    return true;
  struct stat info;
  // lstat, so that a link is seen as a link rather than as its target.
  if (lstat(diskPath.c_str(), &info) != 0)
    return Fail("cannot open " + diskPath + ": " + std::strerror(errno), kExitOpen);
  bool link = S_ISLNK(info.st_mode);
  if (link && !named && !followLinks) {
    scan->warnings.push_back("passing over the link " + diskPath + " (-L stores what it points to)");
    return true;
  }
  // From here on info describes the target of the link.
  if (link && stat(diskPath.c_str(), &info) != 0) {
    scan->warnings.push_back("passing over the broken link " + diskPath);
    return true;
  }
  // Matched by device and inode, so the archive being written is skipped under any name or link.
  if (Excluded(info))
    return true;
  if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
    scan->warnings.push_back("passing over the special file " + diskPath);
    return true;
  }
  for (const FileIdentity &folder : openFolders) {
    // Only followed links are tested against the folders above.
    if (link && folder.device == info.st_dev && folder.inode == info.st_ino) {
      scan->warnings.push_back("passing over the link " + diskPath + ", which leads back into a folder above it");
      return true;
    }
  }
  // For example, the inputs "x" and "../x" both store as "x", so the scan fails.
  if (!names.insert(storedName).second)
    return Fail("two entries would have the name " + storedName);
  SourceEntry entry;
  entry.diskPath = diskPath;
  entry.storedName = storedName;
  entry.directory = S_ISDIR(info.st_mode);
  entry.info = info;
  scan->entries.push_back(entry);
  if (!entry.directory)
    return true;
  // Pushed before the recursion and popped after it, so openFolders holds only the ancestors of
  // the entry being added.
  openFolders.push_back({info.st_dev, info.st_ino});
  bool added = AddFolderContents(diskPath, storedName);
  openFolders.pop_back();
  return added;
}

bool Scanner::AddFolderContents(const std::string &diskPath, const std::string &storedPrefix) {
  DIR *dir = opendir(diskPath.c_str());
  if (dir == nullptr)
    return Fail("cannot open the folder " + diskPath + ": " + std::strerror(errno), kExitOpen);
  std::vector<std::string> children;
  while (dirent *d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
      children.push_back(d->d_name);
  }
  // The folder is closed before recursing, so the number of open directory handles does not grow
  // with depth.
  closedir(dir);
  // Byte order, so "B" sorts before "a".
  std::sort(children.begin(), children.end());
  // Avoids a doubled '/' when a named folder ends in '/'.
  std::string base = diskPath.empty() || diskPath.back() == '/' ? diskPath : diskPath + "/";
  for (const std::string &child : children) {
    // A '\' in a name on disk would read as a folder separator inside the archive.
    if (child.find('\\') != std::string::npos)
      return Fail("the name " + base + child + " has a '\\', which separates folders in an archive");
    std::string stored = storedPrefix.empty() ? child : storedPrefix + "\\" + child;
    if (!AddPath(base + child, stored, false))
      return false;
  }
  return true;
}

}  // namespace

bool ScanSources(const std::vector<std::string> &inputs, const std::vector<FileIdentity> &exclude,
                 const ScanOptions &options, SourceScan *scan, std::string *error) {
  Scanner scanner(exclude, options, scan, error);
  for (const std::string &input : inputs)
    if (!scanner.AddInput(input))
      return false;
  return true;
}
