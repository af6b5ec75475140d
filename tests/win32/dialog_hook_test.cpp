// Dialog translation on real windows under the Win32 user interface: control texts
// and the caption translated, the size factors applied to the dialog and every
// control, right-to-left mirroring, and the resource script's string table equal to
// the one the headless build compiles in.
#include "ui/win32/dialog_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_types.h"
#include "run/installer_state.h"
#include "ui/message_table.h"
#include "ui/string_ids.h"
#include "ui/string_resource.h"

namespace {

// The same English text gives a different key under another template's name. The OTHERDLG record
// in CaptionAndControlTextsAreTranslated relies on this to show that only the open template's
// records apply.
std::string Key(const char *text, const char *context) {
  char key[9];
  MakeMessageKey(text, context, kMessageDialog, key);
  return key;
}

// A messages block in a file of the test's own, loaded into the process-wide table.
void LoadBlock(const std::string &records) {
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "zox", 0, path);
  // The records sit between filler: 3000 bytes and the marker line before them, and a NUL and 100
  // bytes after them. The block is therefore neither at the start nor at the end of the file.
  std::string bytes = std::string(3000, 'M') + "***messages**\r\n" + records +
                      std::string(1, '\0') + std::string(100, 'A');
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // The file is deleted right after loading, so what the dialogs show comes from messageTable's
  // own data; the assert checks that the loader set it.
  LoadMessageTable(&messageTable, path);
  DeleteFileA(path);
  ASSERT_NE(messageTable.data, nullptr);
}

// The dialog procedure has no other way to learn the template name. OpenDialog sets this before
// CreateDialogParamA because WM_INITDIALOG is sent during creation, before that call returns.
const char *dialogTemplate;

// Every message passes through DialogHook. Returning TRUE only for WM_INITDIALOG lets the system
// set the default focus, and every other message keeps the default handling.
INT_PTR CALLBACK TestDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, wParam, lParam, dialogTemplate);
  return message == WM_INITDIALOG;
}

HWND OpenDialog(const char *name) {
  dialogTemplate = name;
  return CreateDialogParamA(GetModuleHandleA(nullptr), name, nullptr, TestDialogProc, 0);
}

std::string Text(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

// A control's place in its dialog's client area, as SetWindowPos takes it.
RECT ClientRect(HWND dialog, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  // Passing the rectangle as two points converts both corners from screen to dialog client
  // coordinates.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

std::vector<HWND> Children(HWND dialog) {
  std::vector<HWND> children;
  // Children come in window order, and the scaling test pairs the controls of two dialogs by this
  // order, so both dialogs must come from the same template.
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

// Wine makes windows only with a display (an X server, Xvfb in CI).
bool CanMakeWindows() {
  // A tiny popup static window is enough to learn whether windows can be made at all; it is
  // destroyed at once.
  HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  if (probe == nullptr)
    return false;
  DestroyWindow(probe);
  return true;
}

class DialogHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any table left from an earlier test is freed first, so each test starts with no translations
    // unless it loads some.
    FreeMessageTable(&messageTable);
    if (!CanMakeWindows())
      GTEST_SKIP() << "no display to make windows on: run under xvfb-run";
  }
  void TearDown() override {
    for (HWND dialog : dialogs)
      DestroyWindow(dialog);
    FreeMessageTable(&messageTable);
  }
  HWND Open(const char *name) {
    HWND dialog = OpenDialog(name);
    // EXPECT rather than ASSERT, so the handle is recorded and the test goes on even when creation
    // failed.
    EXPECT_NE(dialog, nullptr);
    dialogs.push_back(dialog);
    return dialog;
  }
  std::vector<HWND> dialogs;
};

TEST_F(DialogHookTest, WithoutTableTheDialogStaysEnglish) {
  HWND dialog = Open("TESTDLG");
  EXPECT_EQ(Text(dialog), "Test dialog");
  EXPECT_EQ(Text(GetDlgItem(dialog, IDOK)), "Install");
  EXPECT_EQ(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
}

TEST_F(DialogHookTest, CaptionAndControlTextsAreTranslated) {
  // In each record, C++'s \\n and \\\" put a backslash escape into the file. The expected control
  // text shows these becoming a newline and a plain quote, while the key itself is built from a
  // real newline.
  LoadBlock(Key("Test dialog", "TESTDLG") + "=\"Testdialog\"\r\n" +
            Key("&Destination folder", "TESTDLG") + "=\"&Zielordner\"\r\n" +
            Key("Line one\nline two", "TESTDLG") + "=\"Zeile eins\\nZeile \\\"zwei\\\"\"\r\n" +
            Key("Install", "TESTDLG") + "=\"Installieren\"\r\n" +
            Key("Cancel", "OTHERDLG") + "=\"wrong template\"\r\n");
  HWND dialog = Open("TESTDLG");
  EXPECT_EQ(Text(dialog), "Testdialog");
  EXPECT_EQ(Text(GetDlgItem(dialog, 100)), "&Zielordner");
  EXPECT_EQ(Text(GetDlgItem(dialog, 103)), "Zeile eins\nZeile \"zwei\"");
  EXPECT_EQ(Text(GetDlgItem(dialog, IDOK)), "Installieren");
  EXPECT_EQ(Text(GetDlgItem(dialog, IDCANCEL)), "Cancel") << "other templates' texts";
  EXPECT_EQ(Text(GetDlgItem(dialog, 102)), "&Browse...") << "untranslated text";
  EXPECT_EQ(Text(GetDlgItem(dialog, 101)), "") << "empty texts are not looked up";
}

// The geometry an English dialog has, and what the size factors must make of it.
struct Factors {
  const char *name;
  const char *translation;
  int x, y;
};

class DialogScaling : public DialogHookTest, public ::testing::WithParamInterface<Factors> {};

TEST_P(DialogScaling, DialogAndControlsFollowTheFactors) {
  const Factors &factors = GetParam();
  HWND english = Open("TESTDLG");
  RECT w, c;
  GetWindowRect(english, &w);
  GetClientRect(english, &c);
  // The window's non-client width and height, taken from the English dialog; the expected scaled
  // sizes add these back to the scaled client size.
  int frameWidth = (w.right - w.left + 1) - c.right;
  int frameHeight = (w.bottom - w.top + 1) - c.bottom;
  int controlFrameHeight = frameHeight - GetSystemMetrics(SM_CYDLGFRAME);
  std::vector<RECT> before;
  for (HWND child : Children(english)) {
    RECT r;
    GetWindowRect(child, &r);
    before.push_back(r);
  }

  // The empty-text key carries the size factors rather than a text.
  LoadBlock(Key("", "TESTDLG") + "=\"" + factors.translation + "\"\r\n");
  HWND scaled = Open("TESTDLG");
  RECT sw;
  GetWindowRect(scaled, &sw);
  bool scaling = factors.x != 100 || factors.y != 100;
  if (!scaling) {
    EXPECT_EQ(sw.right - sw.left, w.right - w.left);
    EXPECT_EQ(sw.bottom - sw.top, w.bottom - w.top);
  } else {
    EXPECT_EQ(sw.left, w.left) << "the dialog is not moved";
    EXPECT_EQ(sw.top, w.top);
    // With the position fixed, the window is the scaled client area plus the English frame: a
    // client 200 wide under 150*100 gives 300 plus frameWidth.
    EXPECT_EQ(sw.right - sw.left, c.right * factors.x / 100 + frameWidth);
    EXPECT_EQ(sw.bottom - sw.top, c.bottom * factors.y / 100 + frameHeight);
  }
  std::vector<HWND> children = Children(scaled);
  ASSERT_EQ(children.size(), before.size());
  for (size_t i = 0; i < children.size(); i++) {
    RECT got = ClientRect(scaled, children[i]);
    const RECT &r = before[i];
    if (!scaling) {
      // Unscaled, only each control's left edge is checked, against its English place relative to
      // the window less half the non-client width.
      EXPECT_EQ(got.left, r.left - w.left - (w.right - w.left - c.right) / 2) << i;
      continue;
    }
    EXPECT_EQ(got.left, (r.left - w.left - frameWidth / 2) * factors.x / 100) << i;
    EXPECT_EQ(got.top, (r.top - w.top - controlFrameHeight) * factors.y / 100) << i;
    // Sizes are scaled with integer division: a width term of 40 under 120 gives 48.
    EXPECT_EQ(got.right - got.left, (r.right - r.left + 1) * factors.x / 100) << i;
    EXPECT_EQ(got.bottom - got.top, (r.bottom - r.top + 1) * factors.y / 100) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Factors, DialogScaling,
    ::testing::Values(Factors{"WiderOnly", "150*100", 150, 100},
                      Factors{"BothWays", "120*110", 120, 110},
                      Factors{"Narrower", "80*90", 80, 90},
                      Factors{"NoStarMeansNoScaling", "150", 100, 100},
                      Factors{"Unchanged", "100*100", 100, 100}),
    [](const ::testing::TestParamInfo<Factors> &info) { return info.param.name; });

TEST(SizeFactors, LeadingDigitsBeforeAndAfterTheStar) {
  struct Case {
    const char *text;
    int x, y;
  } cases[] = {{"120*110", 120, 110}, {"150*100", 150, 100}, {"", 100, 100},
               {"150", 100, 100},     {"*", 0, 0},           {"abc*75", 0, 75},
               {"120x*110%", 120, 110}, {"90 * 80", 90, 0}};
  for (const Case &c : cases) {
    // x and y start at -1, so a case where the parser leaves one of them unwritten fails.
    int x = -1, y = -1;
    ParseSizeFactors(c.text, &x, &y);
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
  }
}

TEST_F(DialogHookTest, DialogWithoutCaptionKeepsNoneWhenScaled) {
  LoadBlock(Key("", "NOCAPTIONDLG") + "=\"150*100\"\r\n");
  HWND dialog = Open("NOCAPTIONDLG");
  // The factor record does not give a caption-less dialog a caption, which agrees with empty texts
  // never being looked up.
  EXPECT_EQ(Text(dialog), "") << "the size factors are no caption";
}

TEST_F(DialogHookTest, RightToLeftMirrorsTheDialogAndItsControls) {
  HWND english = Open("TESTDLG");
  RECT englishEdit = ClientRect(english, GetDlgItem(english, 101));

  // The LTR key under the LTR context, translated as RTL, makes the table right-to-left; the
  // Install text checks that non-ASCII bytes pass through unchanged.
  LoadBlock(Key("LTR", "LTR") + "=\"RTL\"\r\n" + Key("Install", "TESTDLG") + "=\"\xE4\xF9\xEF\xEF\"\r\n");
  ASSERT_TRUE(messageTable.rtl);
  HWND mirrored = Open("TESTDLG");
  EXPECT_NE(GetWindowLongA(mirrored, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
  EXPECT_EQ(Text(GetDlgItem(mirrored, IDOK)), "\xE4\xF9\xEF\xEF");
  // The client origin is at the right edge, and a control near the left edge of the
  // English dialog is as far from the right edge.
  POINT origin = {0, 0};
  ClientToScreen(mirrored, &origin);
  RECT clientRect;
  GetClientRect(mirrored, &clientRect);
  RECT dialogRect;
  GetWindowRect(mirrored, &dialogRect);
  // In a mirrored dialog the client origin lies past the middle of the window, toward its right
  // edge.
  EXPECT_GT(origin.x, dialogRect.left + clientRect.right / 2);
  RECT edit;
  GetWindowRect(GetDlgItem(mirrored, 101), &edit);
  // The mirrored edit's right edge is as far left of the origin as the English edit's left edge is
  // right of its own origin.
  EXPECT_EQ(origin.x - edit.right, englishEdit.left);
  EXPECT_EQ(edit.right - edit.left, englishEdit.right - englishEdit.left);
}

// Not a check: shows a translated, widened dialog (and with ZOX_SHOW_RTL set, a
// mirrored one) for fifteen seconds so that a screenshot can be taken under Xvfb, e.g.
//   xvfb-run -s "-screen 0 800x600x24" sh -c 'wine win32_tests.exe
//     --gtest_also_run_disabled_tests --gtest_filter=*ShowTranslatedDialog &
//     sleep 8; import -window root dialog.png; wait'
TEST_F(DialogHookTest, DISABLED_ShowTranslatedDialog) {
  std::string records = Key("", "TESTDLG") + "=\"130*100\"\r\n" +
                        Key("Test dialog", "TESTDLG") + "=\"Testdialog (\xFC" "bersetzt)\"\r\n" +
                        Key("&Destination folder", "TESTDLG") + "=\"&Zielordner\"\r\n" +
                        Key("&Browse...", "TESTDLG") + "=\"&Durchsuchen...\"\r\n" +
                        Key("Line one\nline two", "TESTDLG") + "=\"Zeile eins\\nZeile zwei\"\r\n" +
                        Key("Install", "TESTDLG") + "=\"Installieren\"\r\n" +
                        Key("Cancel", "TESTDLG") + "=\"Abbrechen\"\r\n";
  // With a null buffer the call returns a nonzero size whenever the variable exists, whatever its
  // value.
  if (GetEnvironmentVariableA("ZOX_SHOW_RTL", nullptr, 0) != 0)
    records += Key("LTR", "LTR") + "=\"RTL\"\r\n";
  LoadBlock(records);
  HWND dialog = Open("TESTDLG");
  SetDlgItemTextA(dialog, 101, "C:\\Program Files\\Example");
  ShowWindow(dialog, SW_SHOWNORMAL);
  // Messages are pumped for 15 seconds. The unsigned subtraction of tick counts stays correct
  // across a wrap of GetTickCount.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 15000;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
    Sleep(20);
  }
}

// Scaling counts from the edge the layout starts at: a mirrored dialog's controls
// take the same places, from the right, as the left-to-right dialog's from the left.
TEST_F(DialogHookTest, RightToLeftScalesLikeLeftToRight) {
  LoadBlock(Key("", "TESTDLG") + "=\"150*110\"\r\n");
  HWND leftToRight = Open("TESTDLG");
  // Each dialog takes the table loaded just before it opens, because translation happens at
  // WM_INITDIALOG inside creation.
  LoadBlock(Key("", "TESTDLG") + "=\"150*110\"\r\n" + Key("LTR", "LTR") + "=\"RTL\"\r\n");
  HWND rightToLeft = Open("TESTDLG");
  RECT ltrClient, rtlClient;
  GetClientRect(leftToRight, &ltrClient);
  GetClientRect(rightToLeft, &rtlClient);
  EXPECT_EQ(rtlClient.right, ltrClient.right);
  EXPECT_EQ(rtlClient.bottom, ltrClient.bottom);
  for (int id : {100, 101, 102, 103, IDOK, IDCANCEL}) {
    RECT ltr, rtl;
    GetWindowRect(GetDlgItem(leftToRight, id), &ltr);
    GetWindowRect(GetDlgItem(rightToLeft, id), &rtl);
    POINT ltrOrigin = {0, 0}, rtlOrigin = {0, 0};
    ClientToScreen(leftToRight, &ltrOrigin);
    ClientToScreen(rightToLeft, &rtlOrigin);
    // Horizontal places are measured from each dialog's own origin: leftward from the right-hand
    // origin when mirrored, rightward from the left-hand origin otherwise.
    EXPECT_EQ(rtlOrigin.x - rtl.right, ltr.left - ltrOrigin.x) << id;
    EXPECT_EQ(rtl.top - rtlOrigin.y, ltr.top - ltrOrigin.y) << id;
    EXPECT_EQ(rtl.right - rtl.left, ltr.right - ltr.left) << id;
    EXPECT_EQ(rtl.bottom - rtl.top, ltr.bottom - ltr.top) << id;
    EXPECT_LE(rtl.right, rtlOrigin.x) << "inside the client area: " << id;
  }
}

TEST(StringTableResource, EqualsTheHeadlessTable) {
  // The loop starts one id below the first and ends one id above the last, and both buffers start
  // empty. An id that neither table has therefore compares equal, and the tables must agree there
  // too.
  for (int id = kFirstStringId - 1; id <= kLastStringId + 1; id++) {
    char resource[256] = "", compiled[256] = "";
    LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), resource, sizeof(resource));
    LoadStringResource(id, compiled, sizeof(compiled));
    EXPECT_STREQ(resource, compiled) << id;
  }
  char text[256];
  // One string is also checked against its literal text, with its %s placeholder and escaped
  // quotes exactly as given.
  LoadStringA(GetModuleHandleA(nullptr), IDS_HEADER_CORRUPT, text, sizeof(text));
  EXPECT_STREQ(text, "The file \"%s\" header is corrupt");
}

}  // namespace
