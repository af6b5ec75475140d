// Host backend of the shell links: the host has neither special folders nor shell
// links, so no link is ever made.
#include "script/installer_actions.h"

bool GetSpecialFolder(char *folder, int) {
  folder[0] = 0;
  return false;
}

bool CreateShortcut(const char *, const char *, const char *, const char *, const char *) {
  return false;
}
