// The installer actions on the Win32 backend under Wine: the registry (programs folder,
// remembered destinations), environment expansion, the temporary folder, Delete with
// a file in use, programs started through the shell, and real shell links.
#include <windows.h>

#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "platform/charset.h"
#include "run/installer_state.h"
#include "script/installer_actions.h"
#include "script/script_parser.h"
#include "script/script_system.h"
#include "script_fixture.h"
#include "ui/headless/script_window.h"

namespace {

using script_test::FakeDialog;

// Checks only that attributes can be read, so it is true for folders as well as files.
bool Exists(const std::string &name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Creates or truncates the file with no sharing. The default "x" gives a one-byte file for tests
// that only need the file to exist. A failed ASSERT_NE returns from this helper only, not from the
// calling test.
void WriteText(const std::string &name, const std::string &text = "x") {
  HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
  DWORD written;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string ReadText(const std::string &name) {
  // Reads at most 4096 bytes in one call. "<missing>" stands for an unopenable file, so a
  // comparison with expected text fails and shows that word instead of crashing.
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[4096];
  DWORD read = 0;
  ::ReadFile(file, buffer, sizeof(buffer), &read, nullptr);
  CloseHandle(file);
  return std::string(buffer, read);
}

void RemoveTree(const std::string &folder) {
  // SHFileOperationA wants pFrom as a list ended by two NULs. The appended '\0' plus the
  // terminator from c_str() provide them.
  std::string list = folder + std::string(1, '\0');
  SHFILEOPSTRUCTA operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = list.c_str();
  // No confirmation, progress or error dialogs, so deleting never waits on a window. The result is
  // ignored, so a folder that does not exist is simply skipped.
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  SHFileOperationA(&operation);
}

// Each test gets its own folder under the temp path, named after the test, and runs with it as the
// current directory, so relative names in scripts resolve there.
class Win32ScriptTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    GetCurrentDirectoryA(MAX_PATH, oldDir);
    root = std::string(temp) + "zox script " + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an aborted earlier run left behind, because CreateDirectoryA fails when the
    // folder already exists.
    RemoveTree(root);
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
  }
  void TearDown() override {
    // The old current directory is restored before root is removed, because a folder that is some
    // process's current directory cannot be removed.
    RemoveTempFolder();
    SetCurrentDirectoryA(oldDir);
    RemoveTree(root);
    ScriptTest::TearDown();
  }
  std::string root;  // a folder with blanks in its name, the current directory
  char oldDir[MAX_PATH];
};

TEST_F(Win32ScriptTest, PathGoesBelowTheProgramsFolderFromTheRegistry) {
  char programs[1024] = {};
  DWORD size = sizeof(programs);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                          KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  ASSERT_EQ(RegQueryValueExA(key, "ProgramFilesDir", nullptr, nullptr, reinterpret_cast<BYTE *>(programs), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  char destination[kNameBufferSize];
  // A bare name goes below ProgramFilesDir read from HKLM, while a name starting with ".\" stays
  // relative: ".\Tool" becomes "Tool".
  ComputeDestination("Tool", destination);
  EXPECT_EQ(std::string(destination), std::string(programs) + "\\Tool");
  ComputeDestination(".\\Tool", destination);
  EXPECT_STREQ(destination, "Tool");
}

TEST_F(Win32ScriptTest, SavePathUsesTheUsersRegistryKey) {
  const char *valueName = "C%%Zox Script Test%Tool";
  // Removes any value left by an earlier run, so the first pass gets the path written in the
  // script.
  script_system::DeleteSavedDestination(valueName);
  RunPass("SavePath\nPath=C:\\Zox Script Test\\Tool", PhaseOptions);
  ExecuteScript(FakeDialog(), installerState.scriptText, PhaseDialog);
  EXPECT_STREQ(headlessScriptWindow.destination, "C:\\Zox Script Test\\Tool");
  SaveDestination("D:\\Chosen");

  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zoxpak SFX", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  char data[1024] = {};
  DWORD size = sizeof(data);
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(data), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(data, "D:\\Chosen");
  // "D:\Chosen" has 9 characters, so 10 bytes means the terminating NUL was written too.
  EXPECT_EQ(size, 10u) << "stored with its terminator";

  ResetHeadlessScriptWindow();
  // After the reset, the saved value overrides the script's Path, and choiceCount counts only this
  // pass.
  ExecuteScript(FakeDialog(), installerState.scriptText, PhaseDialog);
  EXPECT_STREQ(headlessScriptWindow.destination, "D:\\Chosen");
  EXPECT_EQ(headlessScriptWindow.choiceCount, 2);
  script_system::DeleteSavedDestination(valueName);
}

TEST_F(Win32ScriptTest, ValuesExpandTheEnvironment) {
  SetEnvironmentVariableA("sfxname", "C:\\Setup Files\\setup.exe");
  // A defined variable is replaced; an undefined reference stays as written, percent signs
  // included.
  RunPass("Title=%sfxname% (%NOT_SET_ZOX%)", PhaseDialog);
  EXPECT_STREQ(headlessScriptWindow.caption, "C:\\Setup Files\\setup.exe (%NOT_SET_ZOX%)");
  // Passing nullptr deletes the variable, so later tests do not see it.
  SetEnvironmentVariableA("sfxname", nullptr);
}

TEST_F(Win32ScriptTest, TempFolderIsNewAndOnlyItIsRemoved) {
  headlessScriptWindow.answerYes = true;
  // answerYes accepts the question; lastQuestion shows that the text before '@' is what is asked.
  RunPass("TempMode=Install now?@Tool Setup", PhaseTempFolder);
  EXPECT_STREQ(headlessScriptWindow.lastQuestion, "Install now?");
  std::string folder = TempFolderPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_STREQ(headlessScriptWindow.destination, folder.c_str());
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // rfind with start 0 matches only at the beginning, so this is a prefix check against the temp
  // path plus "ZoxSFX".
  EXPECT_EQ(folder.rfind(std::string(temp) + "ZoxSFX", 0), 0u) << folder;

  // A sibling with the next number belongs to someone else.
  std::string sibling = folder + "9";
  CreateDirectoryA(sibling.c_str(), nullptr);
  CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
  WriteText(folder + "\\sub\\setup.exe");
  // The current directory is inside the temp folder, yet the test expects the folder to be gone
  // afterwards.
  SetCurrentDirectoryA((folder + "\\sub").c_str());
  RemoveTempFolder();
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(Exists(sibling));
  // Removed by hand because TearDown cleans only the temp folder and root.
  RemoveDirectoryA(sibling.c_str());
}

TEST_F(Win32ScriptTest, DeleteRemovesFoldersWithTheShell) {
  CreateDirectoryA((root + "\\old").c_str(), nullptr);
  CreateDirectoryA((root + "\\old\\deep").c_str(), nullptr);
  WriteText(root + "\\old\\deep\\a.txt");
  WriteText(root + "\\ro.tmp");
  SetFileAttributesA((root + "\\ro.tmp").c_str(), FILE_ATTRIBUTE_READONLY);
  WriteText(root + "\\keep.txt");
  // "old" is a folder with nested content; the mask also catches a read-only file, while keep.txt
  // shows the mask goes no further.
  RunPass("Delete=old\nDelete=*.tmp", PhaseDelete);
  EXPECT_FALSE(Exists(root + "\\old"));
  EXPECT_FALSE(Exists(root + "\\ro.tmp"));
  EXPECT_TRUE(Exists(root + "\\keep.txt"));
}

// A program file that is running cannot be deleted but can be renamed: it is moved to
// name.<n>.tmp with the first free number. The module loaded as an image stands in for
// a running program.
TEST_F(Win32ScriptTest, DeleteMovesAFileInUseAside) {
  std::string busy = root + "\\busy.exe";
  // A copy of the test module gives a real image the test owns. DONT_RESOLVE_DLL_REFERENCES maps
  // it without loading its imports or running its entry code.
  ASSERT_TRUE(CopyFileA(ZOX_MODULE_BINARY, busy.c_str(), FALSE));
  // Occupies number 0, so the first free number is 1.
  WriteText(busy + ".0.tmp", "older");
  HMODULE image = LoadLibraryExA(busy.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(image, nullptr);
  DeleteByMask("busy.exe");
  // Recorded while the image is still mapped. The later checks need only that busy.exe is gone and
  // that .0.tmp kept its content.
  bool moved = Exists(busy + ".1.tmp");
  FreeLibrary(image);
  EXPECT_FALSE(Exists(busy));
  EXPECT_EQ(ReadText(busy + ".0.tmp"), "older");
  if (!moved) GTEST_SKIP() << "this system deletes a loaded image: nothing to move aside";
}

// A file held open without delete sharing can be neither deleted nor moved: it is left
// as it is.
TEST_F(Win32ScriptTest, DeleteLeavesAFileItCannotMove) {
  std::string busy = root + "\\locked.txt";
  WriteText(busy, "locked");
  // The handle grants no FILE_SHARE_DELETE, so the file can be neither deleted nor renamed while
  // it is open.
  HANDLE open = CreateFileA(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  RunPass("Delete=locked.txt", PhaseDelete);
  // Closed before reading, so ReadText is not refused by the open handle.
  CloseHandle(open);
  EXPECT_EQ(ReadText(busy), "locked");
  EXPECT_FALSE(Exists(busy + ".0.tmp"));
}

class Win32RunProgramTest : public Win32ScriptTest {
 protected:
  // A batch file that writes its arguments to out.txt in the current directory.
  void MakeTool(const std::string &name) { WriteText(root + "\\" + name, "@echo %*> out.txt\r\n"); }
};

TEST_F(Win32RunProgramTest, PresetupRunsTheFileInTheDestinationWithTheTail) {
  MakeTool("tool.bat");
  // The tail " /x" follows the script's arguments, giving "a b /x". "never" would show up if the
  // Setup line also ran in this phase.
  strcpy(installerState.commandLineTail, " /x");
  installerState.dialogWindow = FakeDialog();
  RunPass("Presetup=tool.bat a b\nSetup=tool.bat never", PhasePresetup);
  EXPECT_EQ(ReadText(root + "\\out.txt"), "a b /x\r\n");
  // The dialog is hidden once while the program runs and shown once afterwards.
  EXPECT_EQ(headlessScriptWindow.hideCount, 1);
  EXPECT_EQ(headlessScriptWindow.showCount, 1);
}

TEST_F(Win32RunProgramTest, QuotedProgramWithBlanks) {
  MakeTool("my tool.bat");
  // A quoted full path with a blank; only the text after the closing quote is passed as arguments.
  RunPass("Presetup=\"" + root + "\\my tool.bat\" -q", PhasePresetup);
  EXPECT_EQ(ReadText(root + "\\out.txt"), "-q\r\n");
}

TEST_F(Win32RunProgramTest, MissingPresetupRunsNothing) {
  installerState.dialogWindow = FakeDialog();
  RunPass("Presetup=missing -x", PhasePresetup);
  // With no program found, the dialog is never hidden.
  EXPECT_EQ(headlessScriptWindow.hideCount, 0);
}

// Links go into the Programs menu of the Wine prefix, in a folder of their own.
class Win32ShortcutTest : public Win32ScriptTest {
 protected:
  void SetUp() override {
    Win32ScriptTest::SetUp();
    char programs[1024];
    // The Programs menu of the Wine prefix. The test's own subfolder is removed before and after
    // each test, so links from other runs cannot satisfy the checks.
    ASSERT_TRUE(GetSpecialFolder(programs, CSIDL_PROGRAMS));
    menuFolder = std::string(programs) + "\\Zox Script Test";
    RemoveTree(menuFolder);
  }
  void TearDown() override {
    RemoveTree(menuFolder);
    Win32ScriptTest::TearDown();
  }
  std::string menuFolder;
};

struct LinkInfo {
  std::string path, arguments, description, workingDirectory, iconFile;
};

// Loads a .lnk through IShellLinkA and IPersistFile and copies its fields. COM is initialized for
// each call and released with a matching CoUninitialize. On failure it returns false and leaves
// info unchanged.
bool ReadLink(const std::string &linkName, LinkInfo *info) {
  CoInitialize(nullptr);
  IShellLinkA *link = nullptr;
  bool read = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void **>(&link)))) {
    IPersistFile *file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
      WCHAR wide[MAX_PATH];
      // IPersistFile::Load takes a wide name, so the name is converted with the ANSI code page.
      MultiByteToWideChar(CP_ACP, 0, linkName.c_str(), -1, wide, MAX_PATH);
      if (SUCCEEDED(file->Load(wide, STGM_READ))) {
        char text[1024];
        int icon = 0;
        link->GetPath(text, sizeof(text), nullptr, 0);
        info->path = text;
        // Cleared before each getter, so a getter that writes nothing cannot leave the previous
        // field's text behind.
        text[0] = 0;
        link->GetArguments(text, sizeof(text));
        info->arguments = text;
        text[0] = 0;
        link->GetDescription(text, sizeof(text));
        info->description = text;
        text[0] = 0;
        link->GetWorkingDirectory(text, sizeof(text));
        info->workingDirectory = text;
        text[0] = 0;
        link->GetIconLocation(text, sizeof(text), &icon);
        info->iconFile = text;
        read = true;
      }
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return read;
}

TEST_F(Win32ShortcutTest, LinkInTheProgramsMenuWithAllParameters) {
  WriteText(root + "\\app.exe");
  // The fields give the menu letter, command with arguments, folder, description, link name and
  // icon. The relative app.exe is resolved against root, which also becomes the working directory.
  RunPass("Shortcut=P,app.exe -x /y,Zox Script Test,The tool,Tool,app.exe", PhaseShortcuts);
  std::string linkName = menuFolder + "\\Tool.lnk";
  ASSERT_TRUE(Exists(linkName));
  LinkInfo info;
  ASSERT_TRUE(ReadLink(linkName, &info));
  EXPECT_EQ(info.path, root + "\\app.exe");
  EXPECT_EQ(info.arguments, "-x /y");
  EXPECT_EQ(info.description, "The tool");
  EXPECT_EQ(info.workingDirectory, root);
  EXPECT_NE(info.iconFile.find("app.exe"), std::string::npos) << info.iconFile;
}

TEST_F(Win32ShortcutTest, LinkNamedAfterTheTargetAndKeptInsideTheMenu) {
  WriteText(root + "\\app.exe");
  // With no link name, the link is named after the target. The "..\.." climbing is expected to end
  // inside the menu, in the same test folder.
  RunPass("Shortcut=P,app.exe,..\\..\\Zox Script Test\\", PhaseShortcuts);
  std::string linkName = menuFolder + "\\app.exe.lnk";
  ASSERT_TRUE(Exists(linkName));
  LinkInfo info;
  ASSERT_TRUE(ReadLink(linkName, &info));
  EXPECT_EQ(info.path, root + "\\app.exe");
  EXPECT_EQ(info.arguments, "");
}

}  // namespace
