// ExtractOptions: the settings of one extraction run. The archive reader takes the
// password for encrypted headers from here.
//
// Settings the installer never changes are fixed behaviour of the driver, not fields:
// the stored folder structure below the current folder, every entry selected by the
// mask "*" (which leaves out names beginning with "__zox_"), no exclusions, existing
// files replaced only as the replace prompt decides, only the modification time
// restored, a file whose CRC check failed deleted, entries with a version suffix not
// extracted.
#pragma once

#include "platform/system_types.h"

enum class ExtractMode {
  kExtract,
  // Decodes every entry and checks its CRC without creating anything: the packer's
  // test command. The installer never uses it.
  kTest,
};

struct ExtractOptions {
  // The one archive of the run.
  char archiveName[1024] = {};
  // Password for encrypted headers; filled through the password prompt.
  char password[128] = {};
  // "ACL" sub-blocks are applied.
  bool restoreSecurity = true;
  ExtractMode mode = ExtractMode::kExtract;
};
