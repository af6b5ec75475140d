// Where `zoxpak a -sfx 32` and `-sfx 64` find the installer modules: beside an
// installed packer (PREFIX/bin/zoxpak, PREFIX/share/zoxpak/zoxsfxNN.exe), in the
// install folder the packer was built for, or beside a build tree (build/host/zoxpak,
// build/w64/zoxsfx64.exe, build/w32/zoxsfx32.exe). ZOXPAK_MODULE_DIR, when set, is
// looked in first.
#pragma once

#include <string>
#include <vector>

// Whether the -sfx value names a module by its width ("32" or "64") rather than by
// its path.
bool IsModuleWidth(const std::string &value);

// The folders looked in for the module of that width, in order, and its file name.
std::vector<std::string> ModuleCandidates(const std::string &width);

// The first candidate that exists; false with the places looked in otherwise.
bool FindInstalledModule(const std::string &width, std::string *path, std::string *error);
