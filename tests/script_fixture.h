// Shared set-up of the script tests (host and Win32): a clean InstallerState, headless
// user interface and dialog record before each case, the texts the passes allocate
// freed after.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/memory.h"
#include "run/installer_state.h"
#include "script/script_parser.h"
#include "ui/headless/headless_ui.h"
#include "ui/headless/script_window.h"

namespace script_test {

inline void ClearInstallerState() {
  Free(installerState.displayText);
  Free(installerState.licenseText);
  FreeScript();
  installerState = InstallerState{};
  ResetHeadlessScriptWindow();
  // Another suite may have left a pump hook that presses Cancel.
  ResetHeadlessUi();
  headlessUi.quietLog = true;
}

// A stand-in window handle: the headless window records it and never dereferences it.
inline HWND FakeDialog() { return reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234)); }

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearInstallerState(); }
  void TearDown() override { ClearInstallerState(); }

  // Runs one pass over text (a copy, as the program keeps it).
  void RunPass(const std::string &text, ScriptPhase phase, HWND dialog = FakeDialog()) {
    SetScriptText(text.data(), text.size());
    ExecuteScript(dialog, installerState.scriptText, phase);
  }
  std::string DisplayText() const {
    return installerState.displayText != nullptr ? installerState.displayText : "<null>";
  }
  std::string LicenseText() const {
    return installerState.licenseText != nullptr ? installerState.licenseText : "<null>";
  }
};

}  // namespace script_test
