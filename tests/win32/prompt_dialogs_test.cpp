// The prompt dialogs on real windows: each template's controls (class, id, text,
// place and size in dialog units, styles), what WM_INITDIALOG fills in, and every
// button's result, driven from inside the dialogs' own modal loops by a thread timer
// that finds the prompt by its caption and acts on it.
//
// With ZOX_SCREENSHOT_DIR set, each dialog is also saved there as a bitmap
// (NAME.bmp) while it is shown.
#include "ui/win32/prompt_dialogs.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/system_types.h"
#include "run/installer_state.h"
#include "ui/log.h"
#include "ui/message_table.h"
#include "ui/prompt_backend.h"
#include "ui/prompts.h"
#include "ui/win32/browse.h"
#include "ui/win32/resource_ids.h"

namespace {

// ---- driving modal dialogs ----

// One action on the prompt whose caption is given ("*": any dialog), run once it is
// shown.
struct Step {
  std::string caption;
  std::function<void(HWND)> act;
  // When given, the step waits until this holds for the dialog.
  std::function<bool(HWND)> ready = nullptr;
};

// The steps, their index and the tick count are file-level because a thread timer's callback
// receives no pointer to the running test; Drive resets all three.
std::vector<Step> steps;
size_t nextStep;
int ticks;
// Ticks of 20 ms after which a test that lost its way closes what is open.
constexpr int kGiveUpTicks = 500;

// The buffer is emptied first so a failing GetWindowTextA yields "", and longer texts are cut at
// 1023 characters.
std::string Text(HWND window) {
  char text[1024];
  text[0] = 0;
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

std::string ClassOf(HWND window) {
  char name[64];
  GetClassNameA(window, name, sizeof(name));
  return name;
}

struct Search {
  const char *caption;
  HWND found;
};

// "#32770" is the system's dialog class, so only visible dialogs match; a null or "*" caption
// accepts the first one met, and returning FALSE stops the enumeration there.
BOOL CALLBACK FindDialogWindow(HWND window, LPARAM lParam) {
  Search *search = reinterpret_cast<Search *>(lParam);
  if (IsWindowVisible(window) && ClassOf(window) == "#32770" &&
      (search->caption == nullptr || strcmp(search->caption, "*") == 0 ||
       Text(window) == search->caption)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible dialog of this thread with the caption (any dialog for null).
HWND FindDialog(const char *caption) {
  Search search = {caption, nullptr};
  // Only top-level windows of this thread are enumerated, which covers the prompts because Drive
  // runs them on the calling thread.
  EnumThreadWindows(GetCurrentThreadId(), FindDialogWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Called every 20 ms from whatever message loop the thread is in, including the modal loop of the
// prompt under test, so each step runs while show is still blocked. After 500 ticks (10 s) every
// tick records a failure and cancels the first visible dialog, so nested dialogs close one per
// tick and show can return.
void CALLBACK DriveDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (++ticks > kGiveUpTicks) {
    ADD_FAILURE() << "step " << nextStep << " never found its dialog";
    if (HWND stray = FindDialog(nullptr))
      PostMessageA(stray, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // All steps done: ticks go on counting until Drive kills the timer.
  if (nextStep >= steps.size())
    return;
  HWND dialog = FindDialog(steps[nextStep].caption.c_str());
  // Without its dialog, or before ready holds, the step is tried again on the next tick.
  if (dialog == nullptr || (steps[nextStep].ready && !steps[nextStep].ready(dialog)))
    return;
  // The index moves on before act runs, so a tick arriving while act pumps messages goes to the
  // following step instead of repeating this one.
  Step step = steps[nextStep++];
  step.act(dialog);
}

// Runs show (which runs modal dialogs) while the steps act on them in order.
template <typename Show>
auto Drive(std::vector<Step> script, Show show) {
  steps = std::move(script);
  nextStep = 0;
  ticks = 0;
  // A null window makes this a thread timer whose callback is DriveDialogs itself, whichever loop
  // dispatches it.
  UINT_PTR timer = SetTimer(nullptr, 0, 20, DriveDialogs);
  auto result = show();
  KillTimer(nullptr, timer);
  // A step still pending means its dialog never appeared before show returned.
  EXPECT_EQ(nextStep, steps.size()) << "steps left undone";
  return result;
}

// The click is posted, not sent: act returns to the timer callback first and the dialog procedure
// sees the click later from its own loop, with the button handle in lParam as a real BN_CLICKED
// carries.
void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::function<void(HWND)> PressButton(int id) {
  return [id](HWND dialog) { Press(dialog, id); };
}

// The text is captured by value, so the callable keeps its own copy after the caller's string is
// gone.
std::function<void(HWND)> TypeAndPress(int edit, std::string text, int button) {
  return [=](HWND dialog) {
    SetDlgItemTextA(dialog, edit, text.c_str());
    Press(dialog, button);
  };
}

// ---- screenshots ----

// Saves the dialog as it is on the screen, frame included, as a 24-bit bitmap.
void SaveScreenshot(HWND dialog, const char *name) {
  char folder[MAX_PATH];
  // Without the variable nothing is saved.
  if (GetEnvironmentVariableA("ZOX_SCREENSHOT_DIR", folder, sizeof(folder)) == 0)
    return;
  // Pending painting is done first so the screen copy shows the finished dialog.
  UpdateWindow(dialog);
  RECT r;
  GetWindowRect(dialog, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A positive height makes a bottom-up DIB, the row order a BMP file stores, so the bits are
  // written out as they are.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Copying from the screen takes whatever is shown there, frame included and anything lying on
  // top.
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  // Rows are padded to four bytes: a width of 101 pixels needs 303 bytes, stored as 304.
  DWORD rowSize = ((width * 3 + 3) / 4) * 4;
  DWORD imageSize = rowSize * height;
  BITMAPFILEHEADER header = {};
  header.bfType = 0x4D42;
  // No colour table follows for 24 bits, so the pixels start right after the two headers.
  header.bfOffBits = sizeof(header) + sizeof(info.bmiHeader);
  header.bfSize = header.bfOffBits + imageSize;
  std::string path = std::string(folder) + "\\" + name + ".bmp";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written;
    WriteFile(file, &header, sizeof(header), &written, nullptr);
    WriteFile(file, &info.bmiHeader, sizeof(info.bmiHeader), &written, nullptr);
    WriteFile(file, bits, imageSize, &written, nullptr);
    CloseHandle(file);
  }
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// ---- the templates ----

// One control as the template gives it. Null text: filled in at run time, not
// compared. An icon control takes the size of its icon, so only its place counts.
struct ControlSpec {
  // -1 marks a control with no id of its own, matched through TemplateId.
  int id;
  const char *className;
  const char *text;
  int x, y, width, height;
  // Bits that must be set on the control; others may be set too, and 0 checks none.
  DWORD style;
  bool sizeFromTemplate = true;
};

// A place and a size in dialog units as the dialog manager turns them into pixels:
// each on its own (so a width is not the difference of two rounded edges).
RECT DialogUnits(HWND dialog, int x, int y, int width, int height) {
  // Both rectangles start at the origin, so place.left/top and size.right/bottom hold the mapped
  // values on their own.
  RECT place = {x, y, 0, 0}, size = {0, 0, width, height};
  MapDialogRect(dialog, &place);
  MapDialogRect(dialog, &size);
  return {place.left, place.top, place.left + size.right, place.top + size.bottom};
}

// Ids are 16 bits in a template: -1 comes back as 0xFFFF.
int TemplateId(HWND control) { return static_cast<short>(GetDlgCtrlID(control)); }

void ExpectTemplate(HWND dialog, const char *caption, int width, int height,
                    const std::vector<ControlSpec> &controls) {
  EXPECT_EQ(Text(dialog), caption);
  LONG style = GetWindowLongA(dialog, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_POPUP), WS_CAPTION | WS_SYSMENU | WS_POPUP);
  EXPECT_NE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0) << "modal frame";
  // The client rectangle starts at 0,0, so only its right and bottom are compared with the mapped
  // size.
  RECT client, expected = DialogUnits(dialog, 0, 0, width, height);
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, expected.right) << caption << " width";
  EXPECT_EQ(client.bottom, expected.bottom) << caption << " height";

  size_t index = 0;
  // Children come back in Z order, which for a dialog built from a template is the template's
  // order, so the spec list follows the template line by line.
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT), index++) {
    // ASSERT ends only ExpectTemplate, not the calling test; without it controls[index] would be
    // read past its end.
    ASSERT_LT(index, controls.size()) << "more controls than the template has";
    const ControlSpec &spec = controls[index];
    SCOPED_TRACE(std::string(caption) + ", control " + std::to_string(index));
    EXPECT_EQ(TemplateId(child), spec.id);
    // Class names are compared ignoring case, since the specs write them in mixed case.
    EXPECT_EQ(_stricmp(ClassOf(child).c_str(), spec.className), 0) << ClassOf(child);
    if (spec.text != nullptr) {
      EXPECT_EQ(Text(child), spec.text);
    }
    DWORD childStyle = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    EXPECT_EQ(childStyle & spec.style, spec.style);
    // The dialog manager draws an edit's border as a sunken client edge.
    if (_stricmp(spec.className, "Edit") == 0) {
      EXPECT_TRUE((childStyle & WS_BORDER) != 0 ||
                  (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0)
          << "border";
    }
    RECT place;
    GetWindowRect(child, &place);
    // The two points of the rectangle are turned from screen into dialog client coordinates, the
    // ones DialogUnits gives.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
    RECT want = DialogUnits(dialog, spec.x, spec.y, spec.width, spec.height);
    EXPECT_EQ(place.left, want.left);
    EXPECT_EQ(place.top, want.top);
    if (spec.sizeFromTemplate) {
      EXPECT_EQ(place.right, want.right);
      EXPECT_EQ(place.bottom, want.bottom);
    }
  }
  // Fewer children than specs fails here.
  EXPECT_EQ(index, controls.size());
}

// Each list follows its template in order, as ExpectTemplate compares child by child.
const std::vector<ControlSpec> kPasswordControls = {
    {-1, "Static", "&Enter password for the encrypted file:", 6, 8, 170, 8, 0},
    {102, "Static", nullptr, 6, 16, 170, 8, SS_PATHELLIPSIS | SS_NOPREFIX},
    {101, "Edit", "", 6, 26, 170, 12, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP},
    {1, "Button", "OK", 36, 48, 50, 14, BS_DEFPUSHBUTTON},
    {2, "Button", "Cancel", 96, 48, 50, 14, 0},
};

const std::vector<ControlSpec> kNextVolumeControls = {
    {-1, "Button", "", 6, 4, 182, 107, BS_GROUPBOX},
    {-1, "Static", "You need to have the following volume to continue extraction:", 13, 16,
     168, 16, 0},
    {102, "Button", "&Browse...", 131, 36, 50, 14, 0},
    {101, "Edit", nullptr, 13, 53, 168, 12, ES_AUTOHSCROLL | WS_TABSTOP},
    {-1, "Static",
     "Insert a disk with this volume and press \"OK\" to try again or press \"Cancel\" to "
     "break extraction",
     13, 82, 168, 24, 0},
    {1, "Button", "OK", 42, 119, 50, 14, BS_DEFPUSHBUTTON},
    {2, "Button", "Cancel", 102, 119, 50, 14, 0},
};

// The group box starts at y -1, above the client area's top edge; the two icon controls skip the
// size check.
const std::vector<ControlSpec> kReplaceControls = {
    {-1, "Static", "The following file already exists", 9, 8, 149, 8, SS_CENTER},
    {101, "Static", nullptr, 9, 18, 149, 8, SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS | SS_NOPREFIX},
    {-1, "Static", "Would you like to replace the existing file", 9, 33, 149, 8, 0},
    {102, "Static", nullptr, 10, 46, 18, 20, SS_ICON, false},
    {104, "Static", nullptr, 37, 47, 121, 8, 0},
    {106, "Static", nullptr, 37, 57, 121, 8, 0},
    {-1, "Static", "with this one ?", 9, 71, 149, 8, 0},
    {103, "Static", nullptr, 10, 84, 18, 20, SS_ICON, false},
    {105, "Static", nullptr, 37, 85, 121, 8, 0},
    {107, "Static", nullptr, 37, 95, 121, 8, 0},
    {-1, "Button", "", 2, -1, 164, 111, BS_GROUPBOX},
    {108, "Button", "&Yes", 9, 115, 50, 13, BS_DEFPUSHBUTTON},
    {111, "Button", "Yes to &All", 59, 115, 50, 13, 0},
    {110, "Button", "&Rename", 109, 115, 50, 13, 0},
    {109, "Button", "&No", 9, 128, 50, 13, 0},
    {112, "Button", "No to A&ll", 59, 128, 50, 13, 0},
    {113, "Button", "&Cancel", 109, 128, 50, 13, 0},
};

const std::vector<ControlSpec> kRenameControls = {
    {-1, "Static", "Rename file", 6, 11, 145, 8, 0},
    {101, "Edit", nullptr, 6, 22, 145, 12, ES_READONLY | ES_AUTOHSCROLL},
    {-1, "Static", "to", 6, 38, 145, 8, 0},
    {102, "Edit", nullptr, 6, 49, 145, 12, ES_AUTOHSCROLL | WS_TABSTOP},
    {-1, "Button", "", 3, 2, 153, 67, BS_GROUPBOX},
    {1, "Button", "OK", 22, 74, 50, 14, BS_DEFPUSHBUTTON},
    {2, "Button", "Cancel", 83, 74, 50, 14, 0},
};

// A folder of the test's own with a file of known size and time.
class PromptDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // installerState is global, so it is zeroed before each test.
    memset(&installerState, 0, sizeof(installerState));
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps concurrent test programs out of each other's folders.
    folder = std::string(temp) + "zox-prompts-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    existing = folder + "\\existing.txt";
    HANDLE file = CreateFileA(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written;
    // Eight bytes, the size the replace dialog must show as "8 bytes".
    WriteFile(file, "12345678", 8, &written, nullptr);
    CloseHandle(file);
  }
  void TearDown() override {
    DeleteFileA(existing.c_str());
    // The sub folder only exists after the folder cases of ReplaceDetails; removing it otherwise
    // just fails.
    RemoveDirectoryA((folder + "\\sub").c_str());
    RemoveDirectoryA(folder.c_str());
  }
  std::string folder, existing;
};

// ---- GETPASSWORD1 ----

TEST_F(PromptDialogTest, PasswordTemplateAndOk) {
  char password[kPasswordSize] = "";
  // OK gives 1 and the typed text in password.
  INT_PTR result = Drive(
      {{"Enter password",
        [](HWND dialog) {
          ExpectTemplate(dialog, "Enter password", 183, 67, kPasswordControls);
          EXPECT_EQ(Text(GetDlgItem(dialog, 102)), "C:\\data\\secret & co.bin");
          // Focus is checked from inside the modal loop, after WM_INITDIALOG has set it.
          EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 101)) << "the field takes the keys";
          SaveScreenshot(dialog, "GETPASSWORD1");
          SetDlgItemTextA(dialog, 101, "pass word");
          Press(dialog, IDOK);
        }}},
      [&] { return RunPasswordDialog(nullptr, "C:\\data\\secret & co.bin", password); });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(password, "pass word");
}

TEST_F(PromptDialogTest, PasswordDialogIsCentered) {
  Drive({{"Enter password",
          [](HWND dialog) {
            RECT r, work;
            GetWindowRect(dialog, &r);
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
            // Both centres are halved with integer division, hence the tolerance of 2 pixels.
            int centerX = (work.left + work.right) / 2, centerY = (work.top + work.bottom) / 2;
            EXPECT_NEAR((r.left + r.right) / 2, centerX, 2);
            EXPECT_NEAR((r.top + r.bottom) / 2, centerY, 2);
            Press(dialog, IDCANCEL);
          }}},
        [] {
          char password[kPasswordSize];
          return RunPasswordDialog(nullptr, "x", password);
        });
}

TEST_F(PromptDialogTest, PasswordCancelLeavesThePasswordAlone) {
  char password[kPasswordSize] = "before";
  // The text is typed before Cancel, so an unchanged buffer shows Cancel does not read the field.
  INT_PTR result = Drive({{"Enter password", TypeAndPress(101, "typed", IDCANCEL)}},
                         [&] { return RunPasswordDialog(nullptr, "a.bin", password); });
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(password, "before");
}

TEST_F(PromptDialogTest, PasswordKeeps127Characters) {
  char password[kPasswordSize] = "";
  INT_PTR result = Drive(
      {{"Enter password",
        [](HWND dialog) {
          // SetDlgItemTextA is not held to the edit's typing limit, so all 200 characters reach
          // the field and the 127 in password comes from how the dialog reads it.
          EXPECT_EQ(SendDlgItemMessageA(dialog, 101, EM_GETLIMITTEXT, 0, 0), 127);
          SetDlgItemTextA(dialog, 101, std::string(200, 'p').c_str());
          Press(dialog, IDOK);
        }}},
      [&] { return RunPasswordDialog(nullptr, "a.bin", password); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(strlen(password), 127u);
}

// ---- ASKNEXTVOL ----

TEST_F(PromptDialogTest, NextVolumeTemplateAndOk) {
  // The prefilled name is what field 101 must show at start.
  char volume[kPromptNameSize] = "C:\\setup\\vol.part2.zox";
  INT_PTR result = Drive(
      {{"Next volume is required",
        [](HWND dialog) {
          ExpectTemplate(dialog, "Next volume is required", 194, 139, kNextVolumeControls);
          EXPECT_EQ(Text(GetDlgItem(dialog, 101)), "C:\\setup\\vol.part2.zox");
          SaveScreenshot(dialog, "ASKNEXTVOL");
          SetDlgItemTextA(dialog, 101, "D:\\vol.part2.zox");
          Press(dialog, IDOK);
        }}},
      [&] { return RunNextVolumeDialog(nullptr, volume); });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(volume, "D:\\vol.part2.zox");
}

TEST_F(PromptDialogTest, NextVolumeCancel) {
  char volume[kPromptNameSize] = "vol.part2.zox";
  INT_PTR result = Drive({{"Next volume is required", TypeAndPress(101, "other", IDCANCEL)}},
                         [&] { return RunNextVolumeDialog(nullptr, volume); });
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(volume, "vol.part2.zox");
}

// Browse opens the file picker titled "Next volume" with the expected name as the
// first filter and "All files" as the second; the file chosen shows in the field.
TEST_F(PromptDialogTest, NextVolumeBrowseOffersTheNameAsFilter) {
  std::string volumeFile = folder + "\\vol.part2.zox";
  // The volume is made by copying the 8-byte file, so the picker has a real file to accept.
  CopyFileA(existing.c_str(), volumeFile.c_str(), FALSE);
  std::string expected = folder + "\\vol.part2.zox";
  char volume[kPromptNameSize];
  strcpy(volume, expected.c_str());
  std::vector<std::string> filters;
  INT_PTR result = Drive(
      {{"Next volume is required", PressButton(IDC_VOLUME_BROWSE)},
       {"Next volume",
        [&](HWND picker) {
          // cmb1 is the common file dialog's file type list; its entries are the filter names.
          HWND types = GetDlgItem(picker, cmb1);
          int count = static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0));
          for (int i = 0; i < count; i++) {
            char item[256] = "";
            SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            filters.push_back(item);
          }
          SaveScreenshot(picker, "ASKNEXTVOL-browse");
          Press(picker, IDOK);  // the name shown is the existing volume
        }},
       {"Next volume is required",
        [&](HWND dialog) {
          EXPECT_EQ(_stricmp(Text(GetDlgItem(dialog, 101)).c_str(), expected.c_str()), 0)
              << Text(GetDlgItem(dialog, 101));
          Press(dialog, IDOK);
        }}},
      [&] { return RunNextVolumeDialog(nullptr, volume); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(filters, (std::vector<std::string>{"vol.part2.zox", "All files"}));
  // Compared ignoring case, as the path comes back through the picker.
  EXPECT_EQ(_stricmp(volume, expected.c_str()), 0) << volume;
  DeleteFileA(volumeFile.c_str());
}

// listSize is the buffer handed to MakeFileFilter; list is the expected bytes up to the returned
// length, zeros included.
struct FilterCase {
  const char *name;
  const char *pattern;
  size_t listSize;
  std::string list;
};

class FileFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileFilter, PatternThenAllFiles) {
  const FilterCase &c = GetParam();
  // Prefilled with 'X', so a zero not written within the returned length shows up in the
  // comparison.
  std::vector<char> list(c.listSize, 'X');
  size_t length = MakeFileFilter(c.pattern, list.data(), list.size());
  EXPECT_EQ(std::string(list.data(), length), c.list);
}

// Lengths worked out: "Pattern" is 13+1+13+1 for the name pair, 9+1+1+1 for All files and *, and 1
// for the final zero, 41 in all. With 30 bytes, a 24-character pattern would need 50 for its pair
// and is left out. With 20, the 12 bytes of the v.zox pair and the final zero leave no room for
// the 12 of All files. With 4, "a\0a\0\0" needs 5, so only the closing zero remains.
INSTANTIATE_TEST_SUITE_P(
    Lists, FileFilter,
    ::testing::Values(
        FilterCase{"Pattern", "vol.part2.zox", 100,
                   std::string("vol.part2.zox\0vol.part2.zox\0All files\0*\0\0", 41)},
        FilterCase{"NoPattern", nullptr, 100, std::string("All files\0*\0\0", 13)},
        FilterCase{"PatternTooLong", "a-rather-long-volume.zox", 30,
                   std::string("All files\0*\0\0", 13)},
        FilterCase{"CatchAllTooLong", "v.zox", 20, std::string("v.zox\0v.zox\0\0", 13)},
        FilterCase{"NothingFits", "a", 4, std::string("\0", 1)}),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

// ---- REPLACEFILEDLG ----

std::string DateText(const SYSTEMTIME &time) {
  // Builds the expected date line from the user's locale formats, so the comparison holds whatever
  // that format is.
  char date[128], clock[128];
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, sizeof(date));
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, sizeof(clock));
  return std::string("modified on ") + date + " " + clock;
}

// 2021-03-04 05:06:08 as an MS-DOS date and time.
constexpr uint32 kNewDosTime = ((2021 - 1980) << 25) | (3 << 21) | (4 << 16) | (5 << 11) |
                               (6 << 5) | (8 / 2);

TEST_F(PromptDialogTest, ReplaceTemplateAndFileDetails) {
  WIN32_FIND_DATAA found;
  // The old file's write time is read back from the file system, then turned into local time for
  // the expected text.
  HANDLE search = FindFirstFileA(existing.c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  FILETIME local;
  SYSTEMTIME oldTime;
  FileTimeToLocalFileTime(&found.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &oldTime);
  // The same moment as kNewDosTime, for the expected text of the new file.
  SYSTEMTIME newTime = {2021, 3, 0, 4, 5, 6, 8, 0};

  // Forward slashes in the name are shown as backslashes.
  std::string name = existing;
  for (char &c : name)
    if (c == '\\')
      c = '/';
  INT_PTR result = Drive(
      {{"Confirm file replace",
        [&](HWND dialog) {
          ExpectTemplate(dialog, "Confirm file replace", 168, 145, kReplaceControls);
          // The slashes given in name come back as the backslashes of existing.
          EXPECT_EQ(Text(GetDlgItem(dialog, 101)), existing);
          EXPECT_EQ(Text(GetDlgItem(dialog, 104)), "8 bytes");
          EXPECT_EQ(Text(GetDlgItem(dialog, 106)), DateText(oldTime));
          // The separators are commas whatever the locale, as FormatSizeText below also expects.
          EXPECT_EQ(Text(GetDlgItem(dialog, 105)), "1,234,567 bytes");
          EXPECT_EQ(Text(GetDlgItem(dialog, 107)), DateText(newTime));
          HICON oldIcon = reinterpret_cast<HICON>(
              SendDlgItemMessageA(dialog, 102, STM_GETICON, 0, 0));
          HICON newIcon = reinterpret_cast<HICON>(
              SendDlgItemMessageA(dialog, 103, STM_GETICON, 0, 0));
          EXPECT_EQ(oldIcon, newIcon) << "the same icon for both files";
          SaveScreenshot(dialog, "REPLACEFILEDLG");
          Press(dialog, IDC_REPLACE_YES);
        }}},
      [&] { return RunReplaceDialog(nullptr, name.c_str(), 1234567, kNewDosTime); });
  EXPECT_EQ(result, kReplaceResultYes);
}

struct ButtonCase {
  const char *name;
  std::function<void(HWND)> act;
  int result;
};

class ReplaceButtons : public PromptDialogTest,
                       public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ReplaceButtons, EachButtonEndsWithItsResult) {
  INT_PTR result = Drive({{"Confirm file replace", GetParam().act}}, [&] {
    // A new size of 1 against the existing 8-byte file; only the result matters here.
    return RunReplaceDialog(nullptr, existing.c_str(), 1, kNewDosTime);
  });
  EXPECT_EQ(result, GetParam().result);
}

// Keys go through the dialog's own keyboard handling: Escape is its Cancel.
void PressEscape(HWND dialog) {
  // Posted to the focused control so the modal loop's keyboard handling turns Escape into the
  // dialog's Cancel; without a focus the dialog itself gets it.
  HWND focus = GetFocus();
  PostMessageA(focus != nullptr ? focus : dialog, WM_KEYDOWN, VK_ESCAPE, 0);
}

// SC_CLOSE makes the default handling send WM_CLOSE, which a dialog turns into IDCANCEL, so the
// close box must give the Cancel button's result.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ReplaceButtons,
    ::testing::Values(
        ButtonCase{"Yes", PressButton(IDC_REPLACE_YES), kReplaceResultYes},
        ButtonCase{"No", PressButton(IDC_REPLACE_NO), kReplaceResultNo},
        ButtonCase{"YesToAll", PressButton(IDC_REPLACE_YES_TO_ALL), kReplaceResultYesToAll},
        ButtonCase{"Rename", PressButton(IDC_REPLACE_RENAME), kReplaceResultRename},
        ButtonCase{"Cancel", PressButton(IDC_REPLACE_CANCEL), kReplaceResultCancel},
        ButtonCase{"NoToAll", PressButton(IDC_REPLACE_NO_TO_ALL), kReplaceResultNoToAll},
        ButtonCase{"EscapeKey", PressEscape, kReplaceResultCancel},
        ButtonCase{"CloseBox",
                   [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
                   kReplaceResultCancel}),
    [](const ::testing::TestParamInfo<ButtonCase> &info) { return info.param.name; });

// Each flag tells whether controls must show text: 104 for the old size, 105 for the new one, 106
// and 107 for the dates, which also govern the icon of 103.
struct DetailsCase {
  const char *name;
  bool folder;        // the existing entry is a folder
  bool missing;       // the existing entry cannot be found
  uint64 newSize;
  bool oldSizeShown, newSizeShown, datesShown;
};

class ReplaceDetails : public PromptDialogTest,
                       public ::testing::WithParamInterface<DetailsCase> {};

// A folder shows no size of its own and the new size only when it is not 0; an
// entry that cannot be found shows only the name and the icon.
TEST_P(ReplaceDetails, SizesAndDatesShownByWhatExists) {
  const DetailsCase &c = GetParam();
  std::string name = existing;
  if (c.folder) {
    // The folder is made inside the test folder, which TearDown removes again.
    name = folder + "\\sub";
    CreateDirectoryA(name.c_str(), nullptr);
  } else if (c.missing) {
    // This file is never created.
    name = folder + "\\missing.txt";
  }
  Drive({{"Confirm file replace",
          [&](HWND dialog) {
            EXPECT_EQ(Text(GetDlgItem(dialog, 101)), name);
            EXPECT_EQ(!Text(GetDlgItem(dialog, 104)).empty(), c.oldSizeShown);
            EXPECT_EQ(!Text(GetDlgItem(dialog, 105)).empty(), c.newSizeShown);
            EXPECT_EQ(!Text(GetDlgItem(dialog, 106)).empty(), c.datesShown);
            EXPECT_EQ(!Text(GetDlgItem(dialog, 107)).empty(), c.datesShown);
            EXPECT_EQ(SendDlgItemMessageA(dialog, 103, STM_GETICON, 0, 0) != 0, c.datesShown);
            Press(dialog, IDC_REPLACE_NO);
          }}},
        [&] { return RunReplaceDialog(nullptr, name.c_str(), c.newSize, kNewDosTime); });
}

// A folder with new size 0 shows no sizes, with 5 only the new size; the missing entry shows
// neither sizes nor dates.
INSTANTIATE_TEST_SUITE_P(
    Entries, ReplaceDetails,
    ::testing::Values(DetailsCase{"File", false, false, 0, true, true, true},
                      DetailsCase{"FolderNewSizeZero", true, false, 0, false, false, true},
                      DetailsCase{"FolderNewSizeNonZero", true, false, 5, false, true, true},
                      DetailsCase{"Missing", false, true, 5, false, false, false}),
    [](const ::testing::TestParamInfo<DetailsCase> &info) { return info.param.name; });

// 4294967295 is the largest 32-bit value, and the last case is the largest 64-bit one with its 20
// digits.
TEST(FormatSizeText, SizesBeyond32BitsAreShownWhole) {
  char text[64];
  FormatSizeText(0, text);
  EXPECT_STREQ(text, "0 bytes");
  FormatSizeText(4294967295u, text);
  EXPECT_STREQ(text, "4,294,967,295 bytes");
  FormatSizeText(5000000007ull, text);
  EXPECT_STREQ(text, "5,000,000,007 bytes");
  FormatSizeText(18446744073709551615ull, text);
  EXPECT_STREQ(text, "18,446,744,073,709,551,615 bytes");
}

// ---- RENAMEDLG ----

TEST_F(PromptDialogTest, RenameTemplateAndOk) {
  char name[kPromptNameSize] = "dir\\old name.txt";
  INT_PTR result = Drive(
      {{"Rename",
        [](HWND dialog) {
          ExpectTemplate(dialog, "Rename", 158, 93, kRenameControls);
          EXPECT_EQ(Text(GetDlgItem(dialog, 101)), "dir\\old name.txt");
          // Both fields start with the current name; field 102's text becomes the result.
          EXPECT_EQ(Text(GetDlgItem(dialog, 102)), "dir\\old name.txt");
          SaveScreenshot(dialog, "RENAMEDLG");
          SetDlgItemTextA(dialog, 102, "new.txt");
          Press(dialog, IDOK);
        }}},
      [&] { return RunRenameDialog(nullptr, name); });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(name, "new.txt");
}

TEST_F(PromptDialogTest, RenameCancelAndLongNames) {
  char name[kPromptNameSize] = "old.txt";
  EXPECT_EQ(Drive({{"Rename", TypeAndPress(102, "typed", IDCANCEL)}},
                  [&] { return RunRenameDialog(nullptr, name); }),
            0);
  EXPECT_STREQ(name, "old.txt");
  // The new name keeps at most 79 characters.
  EXPECT_EQ(Drive({{"Rename", TypeAndPress(102, std::string(300, 'n'), IDOK)}},
                  [&] { return RunRenameDialog(nullptr, name); }),
            1);
  // 300 characters typed, 79 kept; name still held "old.txt" from the cancelled run.
  EXPECT_EQ(std::string(name), std::string(79, 'n'));
}

// ---- the owner ----

// The prompts are owned by the window given (the start dialog in the module).
TEST_F(PromptDialogTest, PromptIsOwnedByTheGivenWindow) {
  // The owner window is never shown; a hidden popup is enough for GetWindow to report it.
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  char name[kPromptNameSize] = "a.txt";
  Drive({{"Rename",
          [owner](HWND dialog) {
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
            Press(dialog, IDCANCEL);
          }}},
        [&] { return RunRenameDialog(owner, name); });
  DestroyWindow(owner);
}

// ---- translation ----

// Each dialog procedure hands its own template name to DialogHook: a translation
// keyed by that name reaches its caption and its buttons.
struct TranslationCase {
  // name labels the instance; templateName keys the translation records; caption and button are
  // the untranslated texts looked up; run shows the dialog.
  const char *name;
  const char *templateName;
  const char *caption;
  const char *button;
  int buttonId;
  std::function<INT_PTR()> run;
};

class DialogTranslation : public PromptDialogTest,
                          public ::testing::WithParamInterface<TranslationCase> {
 protected:
  void TearDown() override {
    // The loaded table is freed here, before the base fixture removes the folder.
    FreeMessageTable(&messageTable);
    PromptDialogTest::TearDown();
  }
};

// The key is made from the text, the template name and kMessageDialog; the line has the
// key="translation" form the block reads.
std::string Record(const char *text, const char *templateName, const char *translation) {
  char key[9];
  MakeMessageKey(text, templateName, kMessageDialog, key);
  return std::string(key) + "=\"" + translation + "\"\r\n";
}

TEST_P(DialogTranslation, CaptionAndButtonsAreTranslated) {
  const TranslationCase &c = GetParam();
  std::string path = folder + "\\messages.bin";
  std::string block = "***messages**\r\n" + Record(c.caption, c.templateName, "Uebersetzt") +
                      Record(c.button, c.templateName, "Knopf");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written;
  // One byte more than the string also writes its terminating zero after the block.
  WriteFile(file, block.data(), static_cast<DWORD>(block.size() + 1), &written, nullptr);
  CloseHandle(file);
  LoadMessageTable(&messageTable, path.c_str());
  // The file is gone before any dialog runs, so the translations must come from the loaded table.
  DeleteFileA(path.c_str());
  ASSERT_NE(messageTable.data, nullptr);
  // The step waits for the translated caption, so a dialog left untranslated is never found and
  // the give-up path ends the test.
  Drive({{"Uebersetzt",
          [&](HWND dialog) {
            EXPECT_EQ(Text(GetDlgItem(dialog, c.buttonId)), "Knopf");
            Press(dialog, c.buttonId);
          }}},
        c.run);
}

// File-level so the capture-free lambdas in the test values can hand it to the dialogs.
char translationBuffer[kPromptNameSize];

// The replace case names no existing entry, and its button text is "&No", exactly as the template
// writes it.
INSTANTIATE_TEST_SUITE_P(
    Templates, DialogTranslation,
    ::testing::Values(
        TranslationCase{"Password", "GETPASSWORD1", "Enter password", "Cancel", IDCANCEL,
                        [] { return RunPasswordDialog(nullptr, "a", translationBuffer); }},
        TranslationCase{"NextVolume", "ASKNEXTVOL", "Next volume is required", "Cancel",
                        IDCANCEL,
                        [] { return RunNextVolumeDialog(nullptr, translationBuffer); }},
        TranslationCase{"Replace", "REPLACEFILEDLG", "Confirm file replace", "&No",
                        IDC_REPLACE_NO,
                        [] { return RunReplaceDialog(nullptr, "none", 0, 0); }},
        TranslationCase{"Rename", "RENAMEDLG", "Rename", "Cancel", IDCANCEL,
                        [] { return RunRenameDialog(nullptr, translationBuffer); }}),
    [](const ::testing::TestParamInfo<TranslationCase> &info) { return info.param.name; });

// ---- the folder picker ----

// The text of the folder tree's selected item.
std::string SelectedFolder(HWND dialog) {
  // The first tree-view child holds the folders; TVGN_CARET asks for the selected item, and with
  // none the text stays empty.
  HWND tree = FindWindowExA(dialog, nullptr, WC_TREEVIEWA, nullptr);
  HTREEITEM item = reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  char text[MAX_PATH] = "";
  TVITEMA info = {};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = text;
  info.cchTextMax = sizeof(text);
  if (item != nullptr)
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
  return text;
}

TEST_F(PromptDialogTest, BrowseForFolderReturnsTheChosenFolder) {
  // The shell's folder picker works through COM, so it is initialised for the thread around both
  // runs.
  CoInitialize(nullptr);
  char chosen[MAX_PATH] = "";
  std::string target = folder;
  // Tree items show folder names, not paths, so only the last part of the path is compared.
  std::string leaf = target.substr(target.rfind('\\') + 1);
  // The dialog fills its tree as it starts: the selection is made, and made again,
  // until the tree shows it, and only then confirmed.
  auto select = [&](HWND dialog) {
    // TRUE in wParam makes lParam a path string rather than an item id list.
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(target.c_str()));
  };
  auto selected = [&](HWND dialog) {
    if (_stricmp(SelectedFolder(dialog).c_str(), leaf.c_str()) == 0)
      return true;
    select(dialog);
    return false;
  };
  // Both steps match any dialog: the first sets the selection at once, the second waits through
  // ready, which sends it again each tick until the tree shows the leaf.
  bool ok = Drive({{"*", select},
                   {"*",
                    [&](HWND dialog) {
                      SaveScreenshot(dialog, "BrowseForFolder");
                      Press(dialog, IDOK);
                    },
                    selected}},
                  [&] { return BrowseForFolder(nullptr, "Select destination folder", chosen); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(_stricmp(chosen, target.c_str()), 0) << chosen;

  // Cancel makes BrowseForFolder return false.
  ok = Drive({{"*", PressButton(IDCANCEL)}},
             [&] { return BrowseForFolder(nullptr, "Select destination folder", chosen); });
  EXPECT_FALSE(ok);
  CoUninitialize();
}

}  // namespace
