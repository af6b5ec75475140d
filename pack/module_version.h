// The version resource of a Windows program, read from its bytes: how the packer
// tells an installer module of ours from any other file before joining an archive to
// it, and what `zoxpak l -v` shows of an installer's module.
//
// Our modules carry, in the string table of their version resource, the value
// kModuleMarkKey ("ZoxpakModule") whose text starts with "zoxsfx": the build mark.
// It is a resource value, not a byte pattern, so no signature bytes are needed (the
// module must hold none: it searches its own file for the archive signature).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern const char kModuleMarkKey[];

struct ModuleVersion {
  bool pe = false;            // an MZ file with a PE header
  bool is64Bit = false;       // PE32+ (x86-64) rather than PE32
  bool guiProgram = false;    // Windows GUI subsystem
  bool hasVersion = false;    // a version resource was found and read
  uint16_t fileVersion[4] = {0, 0, 0, 0};  // from the fixed part of the resource
  // Values of the first string table, UTF-16 turned into UTF-8.
  std::string productName, productVersion, fileDescription, mark;

  // A module of ours: a PE file whose version resource carries the build mark.
  bool IsZoxpakModule() const { return pe && hasVersion && mark.rfind("zoxsfx", 0) == 0; }
};

// Reads what it can from the image bytes. Every offset and size in the file is
// checked against the bytes; a damaged or foreign file gives pe or hasVersion false,
// never a read outside image.
ModuleVersion ReadModuleVersion(const std::vector<uint8_t> &image);

// One line for people: "Zoxpak 1.0.0, Zoxpak installer module (64-bit)", or why the
// file is not a module of ours.
std::string DescribeModule(const ModuleVersion &version);
