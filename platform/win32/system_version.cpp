// Win32 backend of WinNtVersion: GetVersionExA, asked once.
#include "platform/system_version.h"

namespace {

// The one GetVersionExA call happens on the first use; ntVersion then stays fixed, 0 when the call
// fails or the platform is not NT.
bool versionKnown;
int ntVersion;

}  // namespace

int WinNtVersion() {
  if (!versionKnown) {
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof(info);
    ntVersion = 0;
    if (GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT)
      ntVersion = static_cast<int>(info.dwMajorVersion);
    versionKnown = true;
  }
  return ntVersion;
}
