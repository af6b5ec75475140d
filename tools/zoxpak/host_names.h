// Names of the host's files as the archive stores them: the path below the packed
// folder with '\' between its parts, in the OEM code page, and in UTF-16 when the
// OEM form cannot hold it exactly.
#pragma once

#include <string>

// Strict UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool DecodeUtf8(const std::string &utf8, std::u16string *wide);

struct StoredName {
  std::string oem;
  std::u16string wide;  // empty when the name is plain ASCII
};

// name: UTF-8 with '\' separators. False with a message for names the archive
// cannot hold: not UTF-8, longer than 1023 characters, with control characters.
bool MakeStoredName(const std::string &name, StoredName *stored, std::string *error);

// The name part for a host path argument that is stored from its last part; empty
// for the root.
std::string LastPathPart(const std::string &path);
