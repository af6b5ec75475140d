// Whether the program's own module carries a dialog resource named "RTL", which
// selects right-to-left dialogs whatever the messages block says.
#pragma once

bool ModuleHasRtlResource();
