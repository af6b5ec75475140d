// Security descriptors and alternate streams are not restored yet: every sub-block
// after an entry is passed over. RestoreFileSecurity ("ACL", when the options'
// restoreSecurity is set) and WriteAlternateStream ("STM") join here.
#include "extract/sub_blocks.h"

void ApplySubBlock(const ExtractOptions *options, Archive *archive, const char *name,
                   const wchar *nameW) {
  (void)options;
  (void)archive;
  (void)name;
  (void)nameW;
}
