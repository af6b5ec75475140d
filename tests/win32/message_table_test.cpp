// The messages block read through the Win32 File backend: found across a read
// boundary, a name without a path taken in the program's folder (backslashes), and
// not found behind the archive signature.
#include "ui/message_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system_types.h"
#include "run/installer_state.h"

namespace {

// The length argument keeps the final zero byte in the string; built from the bare literal, the
// string would stop before that byte.
const std::string kSignature("Zox!\x1a\x07\x00", 7);

// Makes the record key for a plain message string, the form a block line takes before its '='
// sign.
std::string Key(const char *text) {
  char key[9];
  MakeMessageKey(text, nullptr, kMessageString, key);
  return key;
}

class Win32MessageTable : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "zox-h3-messages";
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  // The table is freed and the module path cleared so that neither carries into the next test.
  void TearDown() override {
    DeleteFileA((folder + "\\setup.exe").c_str());
    RemoveDirectoryA(folder.c_str());
    FreeMessageTable(&messageTable);
    installerState.modulePath[0] = 0;
  }
  void Write(const std::string &bytes) {
    HANDLE file = CreateFileA((folder + "\\setup.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  std::string Close() {
    char text[256];
    Localize(&messageTable, text, sizeof(text), "Close", nullptr, kMessageString);
    return text;
  }
  std::string folder;
};

TEST_F(Win32MessageTable, MarkerAcrossReadBoundaryInTheProgramsFolder) {
  // With 8185 filler bytes the 15-byte marker takes bytes 8185 to 8199 and so spans offset 8192;
  // the zero byte ends the block before the signature.
  Write(std::string(8185, 'M') + "***messages**\r\n" + Key("Close") + "=\"Schliessen\"\r\n" +
        std::string(1, '\0') + kSignature + std::string(20000, 'A'));
  std::string module = folder + "\\other.exe";
  // Only the bare name is loaded below, so it must be looked for in the folder of this module
  // path; other.exe itself is never created.
  lstrcpyA(installerState.modulePath, module.c_str());
  LoadMessageTable(&messageTable, "setup.exe");
  EXPECT_EQ(Close(), "Schliessen");
}

TEST_F(Win32MessageTable, BlockBehindTheArchiveIsNotFound) {
  // Here the signature comes first and the block only after it.
  Write(std::string(9000, 'M') + kSignature + std::string(100, 'A') + "***messages**\r\n" +
        Key("Close") + "=\"Schliessen\"\r\n" + std::string(20000, '\0'));
  LoadMessageTable(&messageTable, (folder + "\\setup.exe").c_str());
  EXPECT_EQ(messageTable.data, nullptr);
  EXPECT_EQ(Close(), "Close");
}

}  // namespace
