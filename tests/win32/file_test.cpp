// File over the Win32 backend, run under Wine: the wide and narrow system calls by
// the WinNtVersion rule, reads that come up short, SetFilePointer's high part, the
// failures of WriteFile, ReadFile and CloseHandle, devices and pipes, times and
// attributes, and CloseAll deleting created files by their wide names.
#include "platform/file.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/strings.h"
#include "platform/system_version.h"
#include "run/error_handler.h"
#include "run/installer_state.h"
#include "ui/headless/headless_ui.h"

namespace {

std::wstring ToWstring(const std::u16string &s) { return std::wstring(s.begin(), s.end()); }

const wchar *W(const std::u16string &s) { return reinterpret_cast<const wchar *>(s.c_str()); }

// Each test works in a new folder under the temporary folder, named in UTF-16 with a
// character that no single-byte code page has, so that only the wide calls reach it.
class Win32FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    static int serial;
    std::wstring name = std::wstring(temp) + L"zox-file-\u03A9-" +
                        std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    ASSERT_TRUE(CreateDirectoryW(name.c_str(), nullptr));
    dirW = std::u16string(name.begin(), name.end());
    ResetErrors();
    memset(&installerState, 0, sizeof(installerState));
    ResetHeadlessUi();
    headlessUi.quietLog = true;
  }
  void TearDown() override {
    EXPECT_TRUE(File::CloseAll()) << "a test left a File open";
    RemoveTree(ToWstring(dirW));
  }
  static void RemoveTree(const std::wstring &dir) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = dir + L"\\" + name;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(path);
        else
          DeleteFileW(path.c_str());
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
  }
  std::u16string PathW(const std::u16string &name) const { return dirW + u"\\" + name; }
  bool Exists(const std::u16string &name) const {
    return GetFileAttributesW(ToWstring(PathW(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  void Put(const std::u16string &name, const std::string &data) const {
    HANDLE h = CreateFileW(ToWstring(PathW(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written;
    ASSERT_TRUE(WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr));
    CloseHandle(h);
  }
  std::string Get(const std::u16string &name) const {
    HANDLE h = CreateFileW(ToWstring(PathW(name)).c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string data(1 << 16, 0);
    DWORD read = 0;
    ReadFile(h, &data[0], static_cast<DWORD>(data.size()), &read, nullptr);
    CloseHandle(h);
    data.resize(read);
    return data;
  }
  std::u16string dirW;
};

TEST_F(Win32FileTest, SystemIsOfTheNtFamily) { EXPECT_GE(WinNtVersion(), 5); }

TEST_F(Win32FileTest, ReadComesUpShortAtTheEndThenGivesZero) {
  Put(u"in", std::string(100, 'x'));
  std::u16string name = PathW(u"in");
  File file;
  ASSERT_TRUE(file.Open("unused", W(name)));
  char buffer[64];
  EXPECT_EQ(file.Read(buffer, 64), 64);
  EXPECT_EQ(file.Read(buffer, 64), 36);
  EXPECT_EQ(file.Read(buffer, 64), 0);
  EXPECT_EQ(file.ReadByte(), 0);
  file.Close();
}

// On the NT family the wide name is used whenever it is not empty; the narrow name is
// used only without one. Neither call falls back to the other.
TEST_F(Win32FileTest, WideOrNarrowCallByTheRule) {
  std::u16string wideName = PathW(u"\u6587\u4EF6.txt");  // no ANSI form on a Western system
  File file;
  ASSERT_TRUE(file.Create("narrow-name-not-used.txt", W(wideName)));
  file.Write("W", 1);
  file.Close();
  EXPECT_TRUE(Exists(u"\u6587\u4EF6.txt"));
  EXPECT_EQ(std::u16string(file.fileNameW), wideName);
  EXPECT_STREQ(file.fileName, "narrow-name-not-used.txt");

  EXPECT_FALSE(file.Open(".", W(PathW(u"missing")))) << "no fallback to the narrow name";

  // A narrow name alone goes to CreateFileA (relative to the current folder, which
  // the test moves into the ASCII-named temporary folder).
  wchar_t oldDir[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, oldDir);
  ASSERT_TRUE(SetCurrentDirectoryW(ToWstring(dirW).c_str()));
  File narrow;
  bool created = narrow.Create("plain.txt", u"");
  narrow.Close();
  SetCurrentDirectoryW(oldDir);
  ASSERT_TRUE(created);
  EXPECT_TRUE(Exists(u"plain.txt"));
  EXPECT_EQ(narrow.fileNameW[0], 0);
}

TEST_F(Win32FileTest, NarrowNameIsMadeFromTheWideOneWhenMissing) {
  Put(u"abc.txt", "a");
  File file;
  ASSERT_TRUE(file.Open(nullptr, W(PathW(u"abc.txt"))));
  char expected[1024];
  ASSERT_TRUE(WideToChar(W(PathW(u"abc.txt")), expected, sizeof(expected)));
  EXPECT_STREQ(file.fileName, expected);
  file.Close();
}

// SetFilePointer takes and gives the high 32 bits of a position separately.
TEST_F(Win32FileTest, PositionsAbove4GiBUseTheHighPart) {
  File file;
  ASSERT_TRUE(file.Create("x", W(PathW(u"big"))));
  const int64 beyond = 0x100000000LL + 16;
  EXPECT_TRUE(file.RawSeek(beyond, FILE_BEGIN));
  EXPECT_EQ(file.Tell(), beyond);
  file.Prealloc(beyond);  // sparse on the host's file system
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_EQ(file.FileLength(), beyond);
  EXPECT_TRUE(file.RawSeek(-10, FILE_END));
  EXPECT_EQ(file.Tell(), beyond - 10);
  file.Seek(0, FILE_BEGIN);
  EXPECT_TRUE(file.Truncate());
  EXPECT_EQ(file.FileLength(), 0);
  file.Close();
}

TEST_F(Win32FileTest, RawSeekNegativeFromTheEndAndBeforeTheStart) {
  Put(u"in", std::string(100, 'y'));
  File file;
  EXPECT_TRUE(file.RawSeek(3, FILE_BEGIN)) << "closed: nothing to do";
  ASSERT_TRUE(file.Open("x", W(PathW(u"in"))));
  EXPECT_TRUE(file.RawSeek(-10, FILE_END));
  EXPECT_EQ(file.Tell(), 90);
  EXPECT_FALSE(file.RawSeek(-200, FILE_END));
  EXPECT_FALSE(file.RawSeek(-1, FILE_BEGIN));
  file.Seek(50, FILE_BEGIN);
  {
    SavedPosition saved(&file);
    EXPECT_EQ(file.FileLength(), 100);
    file.Seek(0, FILE_BEGIN);
  }
  EXPECT_EQ(file.Tell(), 50);
  file.Close();
}

TEST_F(Win32FileTest, FailedWriteOnAReadOnlyHandleIsIgnoredWhenNotReported) {
  Put(u"in", "original");
  File file;
  ASSERT_TRUE(file.Open("x", W(PathW(u"in"))));  // GENERIC_READ only
  file.reportErrors = false;
  file.Write("new", 3);
  EXPECT_EQ(headlessUi.retryWriteQuestions, 0);
  file.Close();
  EXPECT_EQ(Get(u"in"), "original");
}

// WriteFile refuses every time: two Retry answers, then Cancel ends the run with 5,
// and the output being written is deleted.
void WriteThroughAReadOnlyHandle(const std::u16string &input, const std::u16string &output) {
  ResetHeadlessUi();
  headlessUi.retryWriteAnswers = 2;
  static File partial;
  partial.Create("x", W(output));
  partial.Write("half", 4);
  static File file;
  file.Open("read-only", W(input));
  file.Write("abc", 3);
}

TEST_F(Win32FileTest, CancelledWriteEndsWithCode5AndDeletesTheOutput) {
  Put(u"in", "original");
  EXPECT_EXIT(WriteThroughAReadOnlyHandle(PathW(u"in"), PathW(u"partial")),
              ::testing::ExitedWithCode(kExitWrite), "Write error in the file read-only");
  EXPECT_FALSE(Exists(u"partial"));
  EXPECT_EQ(Get(u"in"), "original");
}

// ReadFile on the write end of a pipe fails; the read is a device read of more than
// 20000 bytes, so it is tried once more with 20000 bytes, and fails again.
TEST_F(Win32FileTest, FailedReadFromADeviceGivesMinusOne) {
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  File file;
  file.handle = writeEnd;
  file.reportErrors = false;
  EXPECT_TRUE(file.IsDevice());
  std::vector<char> buffer(50000);
  EXPECT_EQ(file.Read(buffer.data(), 50000), -1);
  EXPECT_EQ(file.DirectRead(buffer.data(), 100), -1);
  EXPECT_TRUE(file.Close());
  CloseHandle(readEnd);
}

TEST_F(Win32FileTest, PipeReadGivesWhatIsThere) {
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  DWORD written;
  ASSERT_TRUE(WriteFile(writeEnd, "abc", 3, &written, nullptr));
  CloseHandle(writeEnd);
  File file;
  file.handle = readEnd;
  std::vector<char> buffer(30000);
  EXPECT_EQ(file.Read(buffer.data(), 30000), 3);
  file.reportErrors = false;  // a broken pipe at the end is a failure on Windows
  EXPECT_LE(file.Read(buffer.data(), 30000), 0);
  file.Close();
}

TEST_F(Win32FileTest, DevicesAreCharacterDevicesAndPipes) {
  File file;
  EXPECT_FALSE(file.IsDevice());
  ASSERT_TRUE(file.Open("NUL"));
  EXPECT_TRUE(file.IsDevice());
  file.Close();
  Put(u"plain", "p");
  ASSERT_TRUE(file.Open("x", W(PathW(u"plain"))));
  EXPECT_FALSE(file.IsDevice());
  file.Close();
}

TEST_F(Win32FileTest, FailedCloseHandleIsReportedOnlyWhenAsked) {
  File file;
  file.handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x7FF0));  // no such handle
  file.reportErrors = false;
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.closeCount, 1u);
}

void CloseABadHandle() {
  ResetHeadlessUi();
  static File file;
  StrCpy(file.fileName, "bad");
  file.handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x7FF0));
  file.Close();
}

TEST_F(Win32FileTest, FailedCloseHandleEndsWithCode2) {
  EXPECT_EXIT(CloseABadHandle(), ::testing::ExitedWithCode(kExitFatal), "File close error");
}

TEST_F(Win32FileTest, CloseAllDeletesCreatedFilesByTheirWideNames) {
  Put(u"input", "in");
  File input, output, kept;
  ASSERT_TRUE(input.Open("x", W(PathW(u"input"))));
  ASSERT_TRUE(output.Create("x", W(PathW(u"\u03A9-output"))));
  output.Write("partial", 7);
  ASSERT_TRUE(kept.Create("x", W(PathW(u"kept"))));
  kept.allowDelete = false;
  EXPECT_FALSE(File::CloseAll());
  EXPECT_TRUE(Exists(u"input"));
  EXPECT_FALSE(Exists(u"\u03A9-output"));
  EXPECT_TRUE(kept.IsOpen());
  kept.allowDelete = true;
  EXPECT_TRUE(File::CloseAll());
  EXPECT_FALSE(Exists(u"kept"));
}

TEST_F(Win32FileTest, DestroyingAnOpenCreatedFileDeletesIt) {
  {
    File file;
    ASSERT_TRUE(file.Create("x", W(PathW(u"dropped"))));
    file.Write("d", 1);
  }
  EXPECT_FALSE(Exists(u"dropped"));
  {
    File file;
    ASSERT_TRUE(file.Create("x", W(PathW(u"kept"))));
    file.Write("k", 1);
    file.Close();
  }
  EXPECT_EQ(Get(u"kept"), "k");
}

TEST_F(Win32FileTest, The257thOpenFileIsNotRegistered) {
  std::vector<std::unique_ptr<File>> files;
  for (int i = 0; i < 257; i++) {
    files.push_back(std::make_unique<File>());
    std::u16string name = u"f" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                          std::u16string(1, static_cast<char16_t>(u'A' + i / 26));
    ASSERT_TRUE(files.back()->Create("x", W(PathW(name)))) << i;
  }
  EXPECT_TRUE(File::CloseAll());
  EXPECT_FALSE(files[0]->IsOpen());
  EXPECT_FALSE(files[255]->IsOpen());
  EXPECT_TRUE(files[256]->IsOpen()) << "left alone by CloseAll";
  files[256]->Close();
}

// (Wine keeps no creation time of its own: it reports the host's change time, which
// any change of the times moves, so the time that must stay is the access time.)
TEST_F(Win32FileTest, SetOpenFileTimeSetsThePresentTimesOnly) {
  File file;
  ASSERT_TRUE(file.Create("x", W(PathW(u"timed"))));
  FILETIME access = {0x12345000, 0x01C0F000};  // some day in 1995
  ASSERT_TRUE(SetFileTime(file.handle, nullptr, &access, nullptr));
  TimeStamp modification, unset;
  modification.SetDos((30u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (34u << 5) | 28u);
  file.SetOpenFileTime(&modification, nullptr, &unset);
  FILETIME afterAccess, after;
  ASSERT_TRUE(GetFileTime(file.handle, nullptr, &afterAccess, &after));
  file.Close();
  FILETIME expected;
  modification.GetFileTime(&expected);
  EXPECT_EQ(after.dwLowDateTime, expected.dwLowDateTime);
  EXPECT_EQ(after.dwHighDateTime, expected.dwHighDateTime);
  EXPECT_EQ(afterAccess.dwHighDateTime, access.dwHighDateTime) << "unset: left alone";
  EXPECT_EQ(afterAccess.dwLowDateTime, access.dwLowDateTime) << "unset: left alone";
  TimeStamp back;
  back.SetFromFileTime(after);
  EXPECT_EQ(back.GetDos(), modification.GetDos());
}

TEST_F(Win32FileTest, SetAttributesByTheWideNameAfterClose) {
  File file;
  ASSERT_TRUE(file.Create("x", W(PathW(u"\u03A9-attr"))));
  file.Close();
  EXPECT_TRUE(file.SetAttributes(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  DWORD attributes = GetFileAttributesW(ToWstring(PathW(u"\u03A9-attr")).c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(file.SetAttributes(FILE_ATTRIBUTE_NORMAL));
}

TEST_F(Win32FileTest, ReportingVariantsLogTheirMessages) {
  File file;
  EXPECT_FALSE(file.OpenOrReport("missing-file", W(PathW(u"missing"))));
  EXPECT_NE(strstr(HeadlessLogText(), "Cannot open missing-file"), nullptr);
  EXPECT_EQ(errorHandler.exitCode, 0);
  EXPECT_FALSE(file.CreateOrReport("bad", W(PathW(u"no\\such\\folder"))));
  EXPECT_NE(strstr(HeadlessLogText(), "Cannot create bad"), nullptr);
  EXPECT_EQ(errorHandler.exitCode, kExitCreate);
  EXPECT_TRUE(file.isCreated);
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
