// Volume sets are not read yet: every entry and archive that continues in a next
// volume meets an absent volume, which ends the walk with "The required volume is
// absent" (the entry being read fails its CRC check, the driver records a warning).
// The volume switch of the archive reader replaces this file.
#include "extract/next_volume.h"

#include "run/error_handler.h"
#include "ui/text.h"

bool SwitchToNextVolume(Archive *archive, PackedDataStream *stream) {
  (void)archive;
  (void)stream;
  ReportError(LoadText(IDS_VOLUME_ABSENT));
  return false;
}
