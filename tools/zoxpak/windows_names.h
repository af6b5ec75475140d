// Names that break on Windows, found when an archive is built: what the installer
// would fail to create, or would meet twice. Names are the stored ones: UTF-8 with
// '\' between folders.
//
//   - parts ending in a dot or a blank (Windows drops them: "a." becomes "a");
//   - reserved device names, alone or with an extension ("CON", "aux.txt", "COM1");
//   - the characters < > : " | ? * and control characters;
//   - names longer than 259 characters (the path limit before the destination's
//     own length is even added);
//   - two names that differ only in case: on Windows the second replaces the first,
//     after a replace question even in a silent installation.
#pragma once

#include <map>
#include <string>
#include <vector>

struct NameProblem {
  std::string name;     // the stored name, '\' between folders
  std::string problem;  // what is wrong, for people
};

class WindowsNameChecker {
 public:
  // Checks one name (and, against the names checked before, its case twins).
  void Check(const std::string &name, std::vector<NameProblem> *problems);

 private:
  std::map<std::u32string, std::string> seen;  // upper-cased name -> the name first seen
};

// The problem of one part of a name, or empty.
std::string WindowsNamePartProblem(const std::string &part);
