// File-system operations by name on the real file system of the backend: folders made
// with their parents (and the results of MakeDir that the extraction tells apart),
// attributes and read-only files, deletion, times, full names and folder scans.
//
// Portable: names are given in the program's form ('\' separators, relative to a
// fresh folder that the fixture makes current), so the Windows test program runs the
// same cases under Wine (tests/win32/file_system_test.cpp includes this file).
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/find.h"
#include "platform/path_names.h"
#include "platform/time_stamp.h"

namespace {

namespace fs = std::filesystem;

// The program's name "a\b" as a path of the test's own library.
fs::path P(std::string name) {
  // Each '\' becomes '/', so a name in the program's form maps onto the separator that
  // std::filesystem accepts on every platform; u8path reads the bytes as UTF-8. For example,
  // "made\\sub" becomes made/sub.
  std::replace(name.begin(), name.end(), '\\', '/');
  return fs::u8path(name);
}

fs::path PW(const std::u16string &name) {
  std::u16string copy = name;
  std::replace(copy.begin(), copy.end(), u'\\', u'/');
  return fs::path(copy);
}

// Each test runs in its own new folder under the temp folder, and that folder is made current. The
// relative names given to the platform functions therefore all land inside it, and the checks
// below can use the same relative names.
class FileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old current folder is saved so TearDown can return to it before root is removed.
    saved = fs::current_path();
    // The clock count makes the folder name differ between runs of the same test. Files left
    // behind by an earlier run cannot meet this one; for example, an old "made" would turn the
    // first MakeDir into kFailed.
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    root = fs::temp_directory_path() /
           ("zox_fs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(stamp));
    fs::create_directories(root);
    fs::current_path(root);
  }
  void TearDown() override {
    // Root is left before it is deleted, because Windows refuses to remove a folder that is the
    // process's current folder, and this file also runs there.
    fs::current_path(saved);
    std::error_code ignored;
    // Owner write is added back to every entry first, because tests leave read-only files and
    // folders behind. The error_code overloads keep a failing cleanup from throwing out of
    // TearDown.
    for (auto &entry : fs::recursive_directory_iterator(root, ignored))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }

  // This creates or truncates the file and fills it with size bytes of 'x'. The size is what scans
  // report later: Touch("dir\\one.txt", 3) gives fd.size 3.
  static void Touch(const std::string &name, size_t size = 0) {
    std::ofstream file(P(name), std::ios::binary);
    file << std::string(size, 'x');
  }
  // These helpers check through std::filesystem rather than through the functions under test, so a
  // wrong GetFileAttr or FileExist cannot hide its own fault.
  static bool IsFolder(const std::string &name) { return fs::is_directory(P(name)); }
  static bool Exists(const std::string &name) { return fs::exists(P(name)); }

  fs::path saved;
  fs::path root;
};

// MakeDir makes only the last name. An existing folder, a file holding the name and a missing
// parent all fail, but only the missing parent gets its own result, and no parent is made on the
// way.
TEST_F(FileSystem, MakeDirTellsAMissingParentFromOtherFailures) {
  EXPECT_EQ(MakeDir("made", nullptr, 0), MakeDirResult::kCreated);
  EXPECT_TRUE(IsFolder("made"));
  EXPECT_EQ(MakeDir("made", nullptr, 0), MakeDirResult::kFailed) << "it exists already";
  EXPECT_EQ(MakeDir("missing\\child", nullptr, 0), MakeDirResult::kPathMissing);
  EXPECT_FALSE(Exists("missing"));
  Touch("file");
  EXPECT_EQ(MakeDir("file", nullptr, 0), MakeDirResult::kFailed) << "a file holds the name";
  EXPECT_EQ(MakeDir("made\\sub", nullptr, 0), MakeDirResult::kCreated);
  EXPECT_TRUE(IsFolder("made\\sub")) << "'\\' separates folders on every backend";
}

TEST_F(FileSystem, MakeDirGivesTheNewFolderItsAttributes) {
  ASSERT_EQ(MakeDir("hidden", nullptr, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY),
            MakeDirResult::kCreated);
  // The folder was created with the read-only bit among its attributes; the check here covers only
  // the folder bit that IsDir tests.
  uint32 attributes = GetFileAttr("hidden", nullptr);
  EXPECT_TRUE(IsDir(attributes));
  // A read-only folder still takes new entries (Windows ignores the attribute there).
  EXPECT_EQ(MakeDir("hidden\\inside", nullptr, 0), MakeDirResult::kCreated);
}

// Each case holds one CreatePath call and its outcome as seen on disk: every entry of made must be
// a folder, and no entry of notMade may exist at all.
struct CreatePathCase {
  const char *path;
  // When this is true, the name after the last '\' is not made. With a trailing '\' that name is
  // empty, so both settings of "a\\b\\" make a and a\\b.
  bool skipLastName;
  std::vector<const char *> made;     // folders that must exist afterwards
  std::vector<const char *> notMade;  // names that must not exist
};

class CreatePathTable : public FileSystem, public ::testing::WithParamInterface<CreatePathCase> {};

TEST_P(CreatePathTable, MakesTheMissingFolders) {
  const CreatePathCase &c = GetParam();
  // The call's result is not checked; success is judged only by what is on disk afterwards.
  CreatePath(c.path, nullptr, c.skipLastName);
  for (const char *folder : c.made) EXPECT_TRUE(IsFolder(folder)) << c.path << ": " << folder;
  for (const char *name : c.notMade) EXPECT_FALSE(Exists(name)) << c.path << ": " << name;
}

// For "single" with skipLastName true, the only name is the last one, so nothing is made. The
// empty path expects nothing either way, so that case only checks that the call returns.
INSTANTIATE_TEST_SUITE_P(
    Paths, CreatePathTable,
    ::testing::ValuesIn(std::vector<CreatePathCase>{
        {"a\\b\\c", false, {"a", "a\\b", "a\\b\\c"}, {}},
        {"a\\b\\c", true, {"a", "a\\b"}, {"a\\b\\c"}},
        {"a\\b\\", false, {"a", "a\\b"}, {}},
        {"a\\b\\", true, {"a", "a\\b"}, {}},
        // A '/' is no separator here: no parent is made and the whole path fails.
        {"a/b/c", false, {}, {"a"}},
        {"single", false, {"single"}, {}},
        {"single", true, {}, {"single"}},
        {"", false, {}, {}},
    }));

TEST_F(FileSystem, CreatePathOfAnAbsolutePathPassesOverItsRoot) {
  // The attempts for the root ("C:", "/tmp...") fail quietly; the rest is made.
  std::string base = root.string();
  // Prefixes end at each '\'. On a POSIX host, root.string() holds only '/' separators, so the
  // first prefix is all of root, which already exists; only x, x\\y and x\\y\\z are new.
  std::string path = base + "\\x\\y\\z";
  CreatePath(path.c_str(), nullptr, false);
  EXPECT_TRUE(fs::is_directory(root / "x" / "y" / "z"));
}

TEST_F(FileSystem, CreatePathOverAFileMakesNothingBelowIt) {
  // After the attempt on "blocker" fails because a file holds that name, every deeper attempt
  // lacks its parent. Nothing appears below the file, and the file stays as it was.
  Touch("blocker");
  CreatePath("blocker\\sub\\leaf", nullptr, false);
  EXPECT_TRUE(fs::is_regular_file(P("blocker")));
  EXPECT_FALSE(Exists("blocker\\sub"));
}

// The wide path is walked when present; the narrow one is kept in step, character by
// character, and only the form the system call takes matters.
TEST_F(FileSystem, CreatePathWalksTheWidePath) {
  std::u16string wide = u"\u4E2D\u6587\\\u00FCber\\leaf";
  CreatePath("??\\?ber\\leaf", reinterpret_cast<const wchar *>(wide.c_str()), false);
  EXPECT_TRUE(fs::is_directory(PW(u"\u4E2D\u6587")));
  EXPECT_TRUE(fs::is_directory(PW(u"\u4E2D\u6587\\\u00FCber\\leaf")));
  EXPECT_FALSE(Exists("??"));
  // A narrow path shorter than the wide one: its prefixes come from the wide one.
  std::u16string longer = u"\u00E9\\\u00E9\u00E9\\x";
  // The narrow path has one character and the wide one has seven. Both expected folders, "é" and
  // "é\\éé", can only have come from the wide path; "x" is the skipped last name.
  CreatePath("e", reinterpret_cast<const wchar *>(longer.c_str()), true);
  EXPECT_TRUE(fs::is_directory(PW(u"\u00E9\\\u00E9\u00E9")));
}

TEST_F(FileSystem, AttributesOfFilesAndFolders) {
  Touch("file.txt");
  ASSERT_EQ(MakeDir("folder", nullptr, 0), MakeDirResult::kCreated);
  // FileExist answers true for a folder as well as for a file.
  EXPECT_TRUE(FileExist("file.txt", nullptr));
  EXPECT_TRUE(FileExist("folder", nullptr));
  EXPECT_FALSE(FileExist("absent", nullptr));
  EXPECT_EQ(GetFileAttr("absent", nullptr), INVALID_FILE_ATTRIBUTES);
  // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit included, yet IsDir must answer
  // false for it, so an absent name is never taken for a folder.
  EXPECT_FALSE(IsDir(GetFileAttr("absent", nullptr))) << "all bits set is no folder";
  EXPECT_FALSE(IsDir(GetFileAttr("file.txt", nullptr)));
  EXPECT_TRUE(IsDir(GetFileAttr("folder", nullptr)));

  EXPECT_TRUE(SetFileAttr("file.txt", nullptr, FILE_ATTRIBUTE_READONLY));
  EXPECT_NE(GetFileAttr("file.txt", nullptr) & FILE_ATTRIBUTE_READONLY, 0u);
  // ClearFileAttr takes the read-only bit off again, which TearDown would otherwise have to do
  // before deleting.
  EXPECT_TRUE(ClearFileAttr("file.txt", nullptr));
  EXPECT_EQ(GetFileAttr("file.txt", nullptr) & FILE_ATTRIBUTE_READONLY, 0u);
  // SetFileAttr reports failure for a name that does not exist, even when the attributes asked for
  // are zero.
  EXPECT_FALSE(SetFileAttr("absent", nullptr, 0));
}

TEST_F(FileSystem, WideNameIsUsedWhenGiven) {
  std::u16string wide = u"\u4E2D.txt";
  std::ofstream(PW(wide)) << "x";
  Touch("plain.txt");
  const wchar *nameW = reinterpret_cast<const wchar *>(wide.c_str());
  // The narrow "?.txt" names nothing on disk, so this succeeds only because the wide name is used
  // in its place.
  EXPECT_TRUE(FileExist("?.txt", nameW));
  EXPECT_FALSE(FileExist("?.txt", nullptr));
  // This wide name is built from chars, since wchar is the program's own 16-bit type and not
  // wchar_t.
  const wchar other[] = {'o', 't', 'h', 'e', 'r', 0};
  EXPECT_FALSE(FileExist("plain.txt", other)) << "no fallback to the narrow name";
  const wchar empty[] = {0};
  EXPECT_TRUE(FileExist("plain.txt", empty)) << "an empty wide name is no name";
  EXPECT_TRUE(DelFile("?.txt", nameW));
  EXPECT_FALSE(fs::exists(PW(wide)));
}

TEST_F(FileSystem, DelFileRemovesFilesOnly) {
  Touch("gone.txt");
  ASSERT_EQ(MakeDir("keep", nullptr, 0), MakeDirResult::kCreated);
  EXPECT_TRUE(DelFile("gone.txt", nullptr));
  EXPECT_FALSE(Exists("gone.txt"));
  EXPECT_FALSE(DelFile("gone.txt", nullptr));
  EXPECT_FALSE(DelFile("keep", nullptr));
  EXPECT_TRUE(IsFolder("keep"));
}

// This builds a TimeStamp from a packed MS-DOS date and time through SetDos, so tests can compare
// both forms.
TimeStamp Dos(uint32 dosTime) {
  TimeStamp time;
  time.SetDos(dosTime);
  return time;
}

// 2021-06-15 12:34:56 and 1999-12-31 23:59:58 in the MS-DOS form.
constexpr uint32 kDosTime2021 = (41u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (34u << 5) | 28u;
// The fields from the top are years since 1980, month, day, hour, minute and seconds halved. For
// 1999-12-31 23:59:58 that gives 1999−1980 = 19 and 58/2 = 29; for 2021 it gives 41 and 56/2 = 28.
constexpr uint32 kDosTime1999 = (19u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;

TEST_F(FileSystem, SetFileTimeByNameSetsAFoldersTime) {
  ASSERT_EQ(MakeDir("dated", nullptr, 0), MakeDirResult::kCreated);
  TimeStamp modification = Dos(kDosTime2021);
  // Only the modification time is passed; the other two are nullptr and are left unchanged.
  SetFileTimeByName("dated", nullptr, &modification, nullptr, nullptr);
  FindData fd;
  // The time is read back through FastFind, which reports both the packed dosTime and mtime. A DOS
  // value has even seconds, so it must come back exactly.
  ASSERT_TRUE(FindFile::FastFind("dated", nullptr, &fd));
  EXPECT_TRUE(fd.isDir);
  EXPECT_EQ(fd.dosTime, kDosTime2021);
  EXPECT_TRUE(fd.mtime.IsEqual(modification));
}

TEST_F(FileSystem, SetFileTimeByNameKeepsAFileReadOnly) {
  Touch("locked.txt");
  ASSERT_TRUE(SetFileAttr("locked.txt", nullptr, FILE_ATTRIBUTE_READONLY));
  TimeStamp modification = Dos(kDosTime1999);
  TimeStamp unset;
  // A default-constructed stamp goes in the second slot; the checks cover only the read-only bit
  // and the modification time.
  SetFileTimeByName("locked.txt", nullptr, &modification, &unset, nullptr);
  EXPECT_NE(GetFileAttr("locked.txt", nullptr) & FILE_ATTRIBUTE_READONLY, 0u);
  FindData fd;
  ASSERT_TRUE(FindFile::FastFind("locked.txt", nullptr, &fd));
  EXPECT_EQ(fd.dosTime, kDosTime1999);
  // A name that does not exist: nothing happens, nothing is made.
  SetFileTimeByName("absent", nullptr, &modification, nullptr, nullptr);
  EXPECT_FALSE(Exists("absent"));
}

TEST_F(FileSystem, ConvertNameToFullResolvesAgainstTheCurrentFolder) {
  char full[kNameBufferSize];
  // The "sub\\.." part must be resolved away against the current folder, which the fixture set to
  // root; the result is compared as paths, so separators do not matter.
  ConvertNameToFull("sub\\..\\name.txt", full, sizeof(full));
  EXPECT_EQ(fs::path(full), fs::absolute("name.txt")) << full;
  std::string absolute = (root / "x.txt").string();
  ConvertNameToFull(absolute.c_str(), full, sizeof(full));
  EXPECT_EQ(fs::path(full), root / "x.txt");
  char small[4];
  // A four-byte buffer cannot hold any full name under root, so the result must be the given name
  // itself, cut to fit.
  ConvertNameToFull("ab", small, sizeof(small));
  EXPECT_STREQ(small, "ab") << "a full name that does not fit gives the name itself";
}

// This collects fd.name for each entry until Next returns false. When found is given, it also
// receives the full records for checks on size, isDir and nameW.
std::set<std::string> ScanNames(const char *mask, std::vector<FindData> *found = nullptr) {
  FindFile scan;
  scan.SetMask(mask);
  std::set<std::string> names;
  FindData fd;
  while (scan.Next(&fd)) {
    names.insert(fd.name);
    if (found != nullptr) found->push_back(fd);
  }
  return names;
}

TEST_F(FileSystem, ScanReturnsFullNamesButNeverDotEntries) {
  ASSERT_EQ(MakeDir("tree", nullptr, 0), MakeDirResult::kCreated);
  Touch("tree\\a.txt", 5);
  Touch("tree\\b.doc");
  ASSERT_EQ(MakeDir("tree\\sub", nullptr, 0), MakeDirResult::kCreated);
  std::vector<FindData> found;
  // Names come back with the mask's folder part ("tree\\a.txt", not "a.txt"), and the set has no
  // "." or ".." entries.
  EXPECT_EQ(ScanNames("tree\\*", &found),
            (std::set<std::string>{"tree\\a.txt", "tree\\b.doc", "tree\\sub"}));
  for (const FindData &fd : found) {
    EXPECT_EQ(fd.isDir, std::string(fd.name) == "tree\\sub") << fd.name;
    // A name that is all ASCII leaves nameW empty; only a non-ASCII name fills it, as checked
    // below.
    EXPECT_EQ(fd.nameW[0], 0) << "a plain name has no wide form: " << fd.name;
    if (std::string(fd.name) == "tree\\a.txt") {
      EXPECT_EQ(fd.size, 5u);
    }
  }
  EXPECT_EQ(ScanNames("tree\\*.txt"), (std::set<std::string>{"tree\\a.txt"}));
  // "*.*" also matches "sub", which has no dot, so it selects the same entries as "*".
  EXPECT_EQ(ScanNames("tree\\*.*"), (std::set<std::string>{"tree\\a.txt", "tree\\b.doc", "tree\\sub"}));
}

TEST_F(FileSystem, ScanOfAnEmptyFolderEndsAtOnce) {
  ASSERT_EQ(MakeDir("empty", nullptr, 0), MakeDirResult::kCreated);
  FindFile scan;
  scan.SetMask("empty\\*");
  FindData fd;
  // An empty folder makes Next return false at once with fd.error clear. A further Next after the
  // end also returns false.
  EXPECT_FALSE(scan.Next(&fd));
  EXPECT_FALSE(fd.error) << "no entries is no error";
  EXPECT_FALSE(scan.Next(&fd));
}

TEST_F(FileSystem, ScanOfAMissingFolderIsNoError) {
  FindFile scan;
  scan.SetMask("nowhere\\*");
  FindData fd;
  EXPECT_FALSE(scan.Next(&fd));
  EXPECT_FALSE(fd.error);
  FindFile unset;
  // A FindFile whose mask was never set returns false instead of scanning anything.
  EXPECT_FALSE(unset.Next(&fd)) << "an empty mask finds nothing";
}

TEST_F(FileSystem, NewMaskStartsANewScanOfTheNewFolder) {
  ASSERT_EQ(MakeDir("one", nullptr, 0), MakeDirResult::kCreated);
  ASSERT_EQ(MakeDir("two", nullptr, 0), MakeDirResult::kCreated);
  Touch("one\\1.txt");
  Touch("one\\2.txt");
  Touch("two\\3.txt");
  FindFile scan;
  FindData fd;
  scan.SetMask("one\\*");
  ASSERT_TRUE(scan.Next(&fd));
  // Setting a new mask drops the scan of "one" after one entry. The next calls return only
  // "two\\3.txt" and then end, so the second file of "one" never appears.
  scan.SetMask("two\\*");
  ASSERT_TRUE(scan.Next(&fd));
  EXPECT_STREQ(fd.name, "two\\3.txt");
  EXPECT_FALSE(scan.Next(&fd));
}

TEST_F(FileSystem, NonAsciiNameKeepsItsWideForm) {
  std::u16string wide = u"caf\u00E9.txt";
  std::ofstream(PW(wide)) << "x";
  FindFile scan;
  // The fixture's folder holds only this file, so "*.txt" must match exactly once.
  scan.SetMask("*.txt");
  FindData fd;
  ASSERT_TRUE(scan.Next(&fd));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(fd.nameW)), wide);
  EXPECT_FALSE(scan.Next(&fd));
}

TEST_F(FileSystem, FastFindLooksUpOneEntryWithoutAScan) {
  ASSERT_EQ(MakeDir("dir", nullptr, 0), MakeDirResult::kCreated);
  Touch("dir\\one.txt", 3);
  FindData fd;
  // Both '*' and '?' make FastFind refuse the name, even when a file matches it.
  EXPECT_FALSE(FindFile::FastFind("dir\\*.txt", nullptr, &fd)) << "a wildcard is refused";
  EXPECT_FALSE(FindFile::FastFind("dir\\?ne.txt", nullptr, &fd));
  ASSERT_TRUE(FindFile::FastFind("dir\\one.txt", nullptr, &fd));
  EXPECT_STREQ(fd.name, "dir\\one.txt");
  EXPECT_EQ(fd.size, 3u);
  EXPECT_FALSE(fd.isDir);
  ASSERT_TRUE(FindFile::FastFind("dir", nullptr, &fd));
  EXPECT_TRUE(fd.isDir);
  // A name that does not exist gives false with fd.error clear, as a missing folder does in a
  // scan.
  EXPECT_FALSE(FindFile::FastFind("dir\\two.txt", nullptr, &fd));
  EXPECT_FALSE(fd.error);
}

}  // namespace
