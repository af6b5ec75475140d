// The files and folders named on the command line, with everything below the
// folders, in the order they are stored: a folder before its contents, the
// contents of a folder sorted by name.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

struct SourceEntry {
  std::string diskPath;    // as the host opens it
  std::string storedName;  // UTF-8, '\' between the parts
  bool directory = false;
  struct stat info {};
};

struct SourceScan {
  std::vector<SourceEntry> entries;
  std::vector<std::string> warnings;  // things passed over (special files, links to folders)
  int failureCode = 0;                // exit code of a failed scan
};

// A file identity that must not be packed (the archive being written).
struct FileIdentity {
  dev_t device;
  ino_t inode;
};

struct ScanOptions {
  // Symbolic links met below a named folder are followed (-L), not passed over.
  bool followLinks = false;
  // Patterns of what to leave out (-x): * ? [..] as in the shell. A pattern with a
  // '/' is matched against the stored path with '/' between its parts ('*' stays
  // within one part), one without against the last part. A folder left out is left
  // out with everything below it.
  std::vector<std::string> exclusions;
};

// Symbolic links met below a named folder are passed over with a warning (an
// installer cannot make them); with followLinks, what they point to is stored in
// their place (ScanOptions::followLinks), except a link back into a folder above it. Links named on the
// command line are always followed.
// Collects the entries for inputs. False with a message when an input cannot be
// read or two entries would get the same name.
bool ScanSources(const std::vector<std::string> &inputs, const std::vector<FileIdentity> &exclude,
                 const ScanOptions &options, SourceScan *scan, std::string *error);
