// Fuzz target: the installer script parser (script/script_parser.h) on any text.
// Promises checked: every line, value and parameter stays inside its 4096-byte buffer
// and is terminated, a text block stays inside its 65,536 bytes, and a pass always
// reaches the end of the text. The sanitizers catch reads and writes outside buffers.
//
// Input: the script text. The passes that only set options and dialog texts run
// (Options, Dialog, License); the passes that act on the system (TempFolder, Presetup,
// Delete, Shortcuts, Setup) do not.
#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/memory.h"
#include "run/installer_state.h"
#include "script/script_parser.h"
#include "ui/headless/script_window.h"

namespace {

[[noreturn]] void Fail(const char *why) {
  std::fprintf(stderr, "script_fuzz: %s\n", why);
  std::abort();
}

void CheckLines(const char *text) {
  char name[kScriptLineSize + 1];
  char value[kScriptLineSize + 1];
  char param[kScriptLineSize + 1];
  name[kScriptLineSize] = value[kScriptLineSize] = param[kScriptLineSize] = 'G';
  size_t length = std::strlen(text);
  const char *pos = text;
  bool hasValue;
  while ((pos = ReadScriptLine(pos, name, value, &hasValue)) != nullptr) {
    if (pos < text || pos > text + length) Fail("line position outside the text");
    if (name[kScriptLineSize] != 'G' || value[kScriptLineSize] != 'G') Fail("line buffer overrun");
    if (std::strlen(name) >= kScriptLineSize || std::strlen(value) >= kScriptLineSize)
      Fail("line not terminated");
    const char *p = value;
    for (int i = 0; i < kScriptParamCount + 1; i++) {
      p = NextParam(p, param);
      if (param[kScriptLineSize] != 'G' || std::strlen(param) >= kScriptLineSize)
        Fail("parameter buffer overrun");
    }
    char *block = ReadTextBlock(pos);
    if (block != nullptr) {
      if (std::strlen(block) >= kTextBlockSize) Fail("text block too long");
      Free(block);
    }
  }
}

void ClearState() {
  Free(installerState.displayText);
  Free(installerState.licenseText);
  FreeScript();
  installerState = InstallerState{};
  ResetHeadlessScriptWindow();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ClearState();
  SetScriptText(reinterpret_cast<const char *>(data), size);
  if (installerState.scriptText != nullptr) {
    CheckLines(installerState.scriptText);
    for (ScriptPhase phase : {PhaseOptions, PhaseDialog, PhaseLicense})
      ExecuteScript(nullptr, installerState.scriptText, phase);
  }
  ClearState();
  return 0;
}
