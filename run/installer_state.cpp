// The one process-wide InstallerState. A plain zero-initialised global: the module
// has no runtime to run constructors, and every field starts at zero, false, null
// or the empty string.
#include "run/installer_state.h"

InstallerState installerState;
