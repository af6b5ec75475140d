// InstallerState: the one process-wide record of a run. Every field starts at zero,
// false, null or empty; nothing resets it during the run.
#pragma once

#include "platform/system_types.h"

class HtmlTextView;

struct InstallerState {
  // Process (set by the entry).
  char modulePath[1024];
  HINSTANCE moduleInstance;
  void *appIcon;
  void *logoBitmap;
  HtmlTextView *textView;
  HtmlTextView *licenseView;
  char commandLineTail[1024];
  bool silentFromCommandLine;
  HWND messageBoxOwner;

  // Script and options (set by the script passes).
  char *scriptText;
  int scriptLength;
  char *displayText;
  char *licenseText;
  int silentMode;
  bool tempMode;
  bool tempModeDeclined;
  bool savePathEnabled;
  char scriptDestination[1024];
  bool overwriteAll;
  bool skipAll;

  // Run states (set by the dialogs and the error handler).
  int cancelState;
  int errorLineCount;
  bool closeState;
  bool extractionRunning;
  bool fatalErrorShown;
  bool logStarted;
  HWND dialogWindow;
  char password[128];
};

extern InstallerState installerState;
