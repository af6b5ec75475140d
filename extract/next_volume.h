// The step from one volume of an archive to the next, as the extraction driver and
// the packed-data stream use it.
#pragma once

class Archive;
class PackedDataStream;

// Closes the current volume, opens the next one and positions the archive on the
// header that continues the walk; with a stream (inside an entry's data), also
// updates the stream's counters for the new volume. False when the next volume is
// absent: "The required volume is absent" has then been logged and the walk of the
// previous volume ends.
bool SwitchToNextVolume(Archive *archive, PackedDataStream *stream);
