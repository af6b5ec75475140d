// zoxpak a and zoxpak l, run as the program: a tree with Unicode names, empty files
// and folders round-trips through an archive and an installer; failures give one
// clear line, a non-zero exit code and leave no archive behind.
#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "archive/archive.h"
#include "archive_builder.h"
#include "module_image.h"

#ifdef ZOXPAK_BINARY

namespace {

namespace fs = std::filesystem;

// Holds the exit code of one run, or -1 when the child did not exit normally, and everything it
// wrote to standard output and standard error.
struct RunResult {
  int code = -1;
  std::string out;
  std::string err;
};

std::string ReadText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates any missing parent folders first, so a test can write a nested path in one call.
void WriteText(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// One row of zoxpak l.
struct Listed {
  // A listing row without its name, because names are the keys of the map that ParseList returns.
  uint64_t size = 0, packed = 0;
  std::string time, attributes, flags;
  bool operator==(const Listed &o) const {
    return size == o.size && packed == o.packed && time == o.time && attributes == o.attributes && flags == o.flags;
  }
};

std::ostream &operator<<(std::ostream &os, const Listed &l) {
  return os << l.size << " " << l.packed << " " << l.time << " " << l.attributes << " " << l.flags;
}

class ZoxpakTool : public ::testing::Test {
 protected:
  // Each test works in a fresh folder made by mkdtemp, and TearDown removes that folder with all
  // its contents.
  void SetUp() override {
    ResetRunState();
    char pattern[] = "/tmp/zoxpak-tool-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs zoxpak in root without a shell, so that names need no quoting.
  RunResult Run(const std::vector<std::string> &args) {
    // Output goes to two files inside root rather than to pipes, so the child cannot stall on a
    // full pipe while the parent waits. Both files are deleted after reading, so Leftovers never
    // sees them.
    fs::path out = root / ".out", err = root / ".err";
    pid_t pid = fork();
    if (pid == 0) {
      // Exit codes 120 (chdir failed) and 121 (exec failed) tell setup failures in the child apart
      // in the result code.
      if (chdir(root.c_str()) != 0)
        _exit(120);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      std::vector<char *> argv = {const_cast<char *>(ZOXPAK_BINARY)};
      for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
      argv.push_back(nullptr);
      execv(ZOXPAK_BINARY, argv.data());
      _exit(121);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult result;
    // A child ended by a signal reports -1.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(out);
    result.err = ReadText(err);
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  // Runs zoxpak in root on a pseudo-terminal: all it writes, as the terminal got it.
  std::string RunOnTerminal(const std::vector<std::string> &args) {
    int master = -1;
    // forkpty gives the child a pseudo-terminal as its standard streams, so the tool sees a
    // terminal and the parent reads all of its output from master.
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      if (chdir(root.c_str()) != 0)
        _exit(120);
      std::vector<char *> argv = {const_cast<char *>(ZOXPAK_BINARY)};
      for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
      argv.push_back(nullptr);
      execv(ZOXPAK_BINARY, argv.data());
      _exit(121);
    }
    // Reading stops when read returns 0 or an error, which happens once the child's side of the
    // terminal is closed.
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof(buffer))) > 0;)
      text.append(buffer, static_cast<size_t>(n));
    close(master);
    waitpid(pid, nullptr, 0);
    return text;
  }

  // The entries of zoxpak l by name.
  static std::map<std::string, Listed> ParseList(const std::string &out) {
    // Rows start after the header line containing "Modified", and summary lines containing "
    // files, " are skipped. Each row is read as size, packed size, date, clock, attributes and
    // flags, and the rest of the line minus its first two characters is the name.
    std::map<std::string, Listed> rows;
    std::istringstream lines(out);
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
      if (line.find("Modified") != std::string::npos) {
        inTable = true;
        continue;
      }
      if (!inTable || line.find(" files, ") != std::string::npos)
        continue;
      std::istringstream fields(line);
      Listed row;
      std::string date, clock, name;
      fields >> row.size >> row.packed >> date >> clock >> row.attributes >> row.flags;
      row.time = date + " " + clock;
      std::getline(fields, name);
      // A later row with the same name replaces an earlier one.
      rows[name.substr(2)] = row;
    }
    return rows;
  }

  // Files of root other than those named.
  std::vector<std::string> Leftovers(const std::set<std::string> &expected) {
    // Looks only directly in root, not below it. Failure tests use it to show that no archive or
    // temporary file was left behind.
    std::vector<std::string> extra;
    for (const auto &entry : fs::directory_iterator(root))
      if (!expected.count(entry.path().filename().string()))
        extra.push_back(entry.path().filename().string());
    return extra;
  }

  void SetTime(const fs::path &path, time_t seconds, long nanoseconds) {
    // Sets access and modification time alike, and AT_SYMLINK_NOFOLLOW changes a link itself
    // rather than its target.
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }

  // Formats the time in the local time zone with the same layout the listing prints, so the
  // expected rows can be compared as text.
  static std::string LocalText(time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
  }

  fs::path root;
};

const time_t kOddSecond = 1700000001;  // a time whose second is odd in any time zone with whole minutes

TEST_F(ZoxpakTool, AddThenListRoundTripsUnicodeNamesEmptyFilesAndFolders) {
  WriteText(root / "src/a.txt", "hello");
  WriteText(root / "src/empty.bin", "");
  fs::create_directories(root / "src/sub/empty folder");
  WriteText(root / "src/sub/Gr\xC3\xBC\xC3\x9F" "e \xC3\xBCn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9.txt", "umlauts");
  WriteText(root / "src/sub/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt", "cyrillic");
  WriteText(root / "src/\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3\x81\xAA\xE3\x81\xAE.txt", "kana");
  WriteText(root / "src/read-only.txt", "ro");
  fs::permissions(root / "src/read-only.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  for (const auto &entry : fs::recursive_directory_iterator(root / "src"))
    SetTime(entry.path(), kOddSecond, 123456700);
  // The recursive iterator does not yield src itself, so its time is set separately. Every entry
  // gets the odd second plus 123456700 ns, which the reader later shows as remainder 1234567, the
  // count of 100 ns units.
  SetTime(root / "src", kOddSecond, 123456700);

  // The run must exit with 0 and print nothing on standard error, so none of these names may raise
  // a warning.
  RunResult add = Run({"a", "out.zox", "src"});
  ASSERT_EQ(add.code, 0) << add.err;
  EXPECT_EQ(add.err, "");
  RunResult list = Run({"l", "out.zox"});
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.err, "");

  std::string when = LocalText(kOddSecond);
  // Every expected row has packed size equal to size and carries the same local time, which
  // matches only if the exact odd second was kept.
  auto file = [&](uint64_t size, const std::string &attributes, const std::string &flags) {
    return Listed{size, size, when, attributes, flags};
  };
  // Names are stored with backslashes between folders. The non-ASCII names are expected with flags
  // 1200, where the ASCII ones have 1000.
  std::map<std::string, Listed> expected = {
      {"src", file(0, "D....", "10E0")},
      {"src\\a.txt", file(5, "....A", "1000")},
      {"src\\empty.bin", file(0, "....A", "1000")},
      {"src\\read-only.txt", file(2, ".R..A", "1000")},
      {"src\\sub", file(0, "D....", "10E0")},
      {"src\\sub\\empty folder", file(0, "D....", "10E0")},
      {"src\\sub\\Gr\xC3\xBC\xC3\x9F" "e \xC3\xBCn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9.txt", file(7, "....A", "1200")},
      {"src\\sub\\\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt", file(8, "....A", "1200")},
      {"src\\\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3\x81\xAA\xE3\x81\xAE.txt", file(4, "....A", "1200")},
  };
  EXPECT_EQ(ParseList(list.out), expected) << list.out;
  // Six files (a.txt, empty.bin, read-only.txt and the three non-ASCII ones) and three folders
  // (src, sub and empty folder).
  EXPECT_NE(list.out.find("6 files, 3 folders"), std::string::npos) << list.out;

  // The exact time and the data, through the reader.
  Archive archive;
  ASSERT_TRUE(archive.Open((root / "out.zox").c_str()));
  ASSERT_TRUE(archive.IsArchive(false));
  ASSERT_NE(archive.SearchBlock(kFileHead), 0u);
  EXPECT_STREQ(archive.fileHead.fileName, "src") << "a folder before its contents";
  archive.SeekToNext();
  ASSERT_NE(archive.SearchBlock(kFileHead), 0u);
  EXPECT_STREQ(archive.fileHead.fileName, "src\\a.txt");
  EXPECT_EQ(archive.fileHead.mtime.remainder, 1234567u);
  char data[5];
  ASSERT_EQ(archive.Read(data, 5), 5);
  EXPECT_EQ(std::string(data, 5), "hello");
  EXPECT_EQ(archive.fileHead.fileCrc, Crc32Of("hello", 5));
}

TEST_F(ZoxpakTool, InstallerJoinsTheArchiveToTheModuleWithItsComment) {
  const std::string module = module_image::Image();
  // The test relies on the module image being 4096 bytes: the archive must start at offset 4096,
  // and the first 4096 bytes of setup.exe must equal the module.
  WriteText(root / "module.exe", module);
  WriteText(root / "script.txt", "Title=Test\r\nSilent=1\r\n");
  WriteText(root / "files/setup.ini", "x=1");
  RunResult add = Run({"a", "-sfx", "module.exe", "-z", "script.txt", "setup.exe", "files"});
  ASSERT_EQ(add.code, 0) << add.err;
  EXPECT_NE(add.out.find("%) + 4096 bytes of module in "), std::string::npos) << add.out;
  RunResult list = Run({"l", "setup.exe"});
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("Installer: the archive starts at offset 4096"), std::string::npos) << list.out;
  // The stored CR LF comment is listed line by line with LF endings and two leading blanks.
  EXPECT_NE(list.out.find("Has a comment:\n  Title=Test\n  Silent=1\n"), std::string::npos) << list.out;
  EXPECT_EQ(ParseList(list.out).count("files\\setup.ini"), 1u) << list.out;
  EXPECT_EQ(ReadText(root / "setup.exe").substr(0, 4096), module);
  EXPECT_EQ(list.out.find("Module:"), std::string::npos) << "only l -v names the module";
  RunResult verbose = Run({"l", "-v", "setup.exe"});
  EXPECT_NE(verbose.out.find("Module: Zoxpak 1.0.0, Zoxpak installer module (64-bit)\n"), std::string::npos)
      << verbose.out;

  Archive archive;
  ASSERT_TRUE(archive.Open((root / "setup.exe").c_str()));
  ASSERT_TRUE(archive.IsArchive(false));
  ASSERT_NE(archive.SearchBlock(kSubHead), 0u);
  // The comment is a sub-block named CMT, and its fileAttr of 0 marks text kept as it was, as in
  // the Ascii comment case below.
  EXPECT_STREQ(archive.subHead.fileName, "CMT");
  EXPECT_EQ(archive.subHead.fileAttr, 0u);
  std::string text(archive.subHead.packSize, 0);
  ASSERT_EQ(archive.Read(text.data(), static_cast<int>(text.size())), static_cast<int>(text.size()));
  EXPECT_EQ(text, "Title=Test\r\nSilent=1\r\n");
}

// The comment is listed as the installer reads it: UTF-16 text in the ANSI code
// page, up to its first NUL, with characters that could drive the terminal shown as
// '?'.
TEST_F(ZoxpakTool, ListShowsTheCommentWithoutControlCharacters) {
  // The mark EF BB BF is dropped and é is kept. ESC and BEL become '?', and the CR ends a line, so
  // two lines are listed.
  WriteText(root / "script.txt", "\xEF\xBB\xBFTitle=\xC3\xA9\x1B[2J\rPath=A\x07\n");
  WriteText(root / "f.txt", "f");
  ASSERT_EQ(Run({"a", "-z", "script.txt", "out.zox", "f.txt"}).code, 0);
  RunResult list = Run({"l", "out.zox"});
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("Has a comment:\n  Title=\xC3\xA9?[2J\n  Path=A?\n"), std::string::npos) << list.out;
  EXPECT_EQ(ParseList(list.out).count("f.txt"), 1u) << list.out;
}

TEST_F(ZoxpakTool, CommentLargerThanTheInstallerReadsIsRefused) {
  WriteText(root / "f.txt", "f");
  // A comment of exactly kMaxSubDataInMemory bytes is accepted. One byte more is refused with exit
  // code 2, and no archive is left behind.
  WriteText(root / "fits.txt", std::string(kMaxSubDataInMemory, 'a'));
  EXPECT_EQ(Run({"a", "-z", "fits.txt", "fits.zox", "f.txt"}).code, 0);
  WriteText(root / "big.txt", std::string(kMaxSubDataInMemory + 1, 'a'));
  RunResult run = Run({"a", "-z", "big.txt", "big.zox", "f.txt"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("comment is longer than"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(root / "big.zox"));
}

struct CommentCase {
  // Test name of the case.
  const char *fault;
  std::string file;
  // Whether the sub-block must carry fileAttr 1 (UTF-16) instead of 0.
  bool utf16;
  // Exact bytes expected in the sub-block.
  std::string stored;
};

// Joins the fixture with a parameter, so each comment case gets a fresh root.
class ZoxpakComment : public ZoxpakTool, public ::testing::WithParamInterface<CommentCase> {};

TEST_P(ZoxpakComment, IsStoredAsUtf16WhenItIsNotPlainText) {
  WriteText(root / "script.txt", GetParam().file);
  WriteText(root / "f.txt", "f");
  RunResult add = Run({"a", "-z", "script.txt", "out.zox", "f.txt"});
  ASSERT_EQ(add.code, 0) << add.err;
  Archive archive;
  ASSERT_TRUE(archive.Open((root / "out.zox").c_str()));
  ASSERT_TRUE(archive.IsArchive(false));
  EXPECT_TRUE(archive.hasComment);
  ASSERT_NE(archive.SearchBlock(kSubHead), 0u);
  EXPECT_EQ(archive.subHead.fileAttr, GetParam().utf16 ? 1u : 0u);
  std::string text(archive.subHead.packSize, 0);
  ASSERT_EQ(archive.Read(text.data(), static_cast<int>(text.size())), static_cast<int>(text.size()));
  EXPECT_EQ(text, GetParam().stored);
}

// UTF-8 text becomes UTF-16LE without its mark, so é (C3 A9) turns into E9 00. A file starting
// with FF FE keeps the 16-bit units after the mark. A lone E9 is not valid UTF-8, so it stays one
// byte with fileAttr 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoxpakComment,
    ::testing::Values(CommentCase{"Ascii", "Path=C:\\App", false, "Path=C:\\App"},
                      CommentCase{"Utf8BecomesUtf16", "T=\xC3\xA9", true, std::string("T\0=\0\xE9\0", 6)},
                      CommentCase{"Utf8MarkIsDropped", "\xEF\xBB\xBFT", true, std::string("T\0", 2)},
                      CommentCase{"Utf16KeepsItsUnits", std::string("\xFF\xFET\0\x30\x04", 6), true,
                                  std::string("T\0\x30\x04", 4)},
                      CommentCase{"OtherBytesStayAsTheyAre", "T=\xE9", false, "T=\xE9"}),
    [](const auto &info) { return std::string(info.param.fault); });

TEST_F(ZoxpakTool, NamesAreStoredBelowWhatWasNamedAndNeverClimbOut) {
  WriteText(root / "work/inner/file.txt", "i");
  WriteText(root / "outside.txt", "o");
  std::string absolute = (root / "work/inner/file.txt").string();
  // The trailing slash and the leading ./ are dropped, and the .. path and the absolute path keep
  // only their last part. That gives four rows: work\inner, its file, outside.txt and file.txt,
  // with no row for work.
  RunResult add = Run({"a", "out.zox", "./work/inner/", "work/../outside.txt", absolute});
  ASSERT_EQ(add.code, 0) << add.err;
  std::map<std::string, Listed> rows = ParseList(Run({"l", "out.zox"}).out);
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.count("work\\inner"), 1u);
  EXPECT_EQ(rows.count("work\\inner\\file.txt"), 1u);
  EXPECT_EQ(rows.count("outside.txt"), 1u) << "a path with '..' keeps its last part";
  EXPECT_EQ(rows.count("file.txt"), 1u) << "an absolute path keeps its last part";
}

TEST_F(ZoxpakTool, ArchiveIsNotPackedIntoItself) {
  WriteText(root / "src/a.txt", "a");
  WriteText(root / "src/self.zox", "an older archive");
  // The archive is written inside the folder being packed, over an older file of the same name.
  // The listing must then hold only src and src\a.txt.
  RunResult add = Run({"a", "src/self.zox", "src"});
  ASSERT_EQ(add.code, 0) << add.err;
  std::map<std::string, Listed> rows = ParseList(Run({"l", "src/self.zox"}).out);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.count("src\\self.zox"), 0u);
}

TEST_F(ZoxpakTool, CurrentFolderAddsItsContentsWithoutAFolderEntry) {
  fs::create_directories(root / "pack");
  WriteText(root / "pack/one.txt", "1");
  // Forks by hand because Run always starts in root. Here the tool runs in root/pack with '.' as
  // its input and its standard error discarded.
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir((root / "pack").c_str()) != 0)
      _exit(120);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    execl(ZOXPAK_BINARY, ZOXPAK_BINARY, "a", "../out.zox", ".", static_cast<char *>(nullptr));
    _exit(121);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::map<std::string, Listed> rows = ParseList(Run({"l", "out.zox"}).out);
  // There is only one row, because '.' adds no folder entry of its own.
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.count("one.txt"), 1u);
}

struct FailureCase {
  const char *fault;
  std::vector<std::string> args;
  // The expected exit code is 6 when a file cannot be opened, 2 for bad arguments or a bad module,
  // and 9 when the archive cannot be created.
  int code;
  const char *message;  // part of the one error line
};

class ZoxpakAddFailure : public ZoxpakTool, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ZoxpakAddFailure, GivesOneLineAndLeavesNoArchive) {
  WriteText(root / "f.txt", "f");
  module_image::Options big, holdsSignature, foreign, noVersion;
  // This is one byte over the 524272 that the error message names as the limit.
  big.size = 524273;
  holdsSignature.tail = "Zox!\x1a\x07" + std::string(1, '\0') + "M";
  foreign.mark = "";
  foreign.productName = "Other Tool";
  noVersion.versionResource = false;
  // Each module differs from a valid one in a single respect: its size, bytes put at its tail,
  // another product's mark and name, or no version resource.
  WriteText(root / "big.exe", module_image::Image(big));
  WriteText(root / "signed.exe", module_image::Image(holdsSignature));
  WriteText(root / "foreign.exe", module_image::Image(foreign));
  WriteText(root / "noversion.exe", module_image::Image(noVersion));
  // text.exe starts with MZ but is plain text, and elf.exe is a copy of the tool's own Linux
  // program.
  WriteText(root / "text.exe", "MZ is how a program starts, but this is text\n");
  fs::copy_file(ZOXPAK_BINARY, root / "elf.exe");
  WriteText(root / "old.zox", "the old archive");
  RunResult run = Run(GetParam().args);
  EXPECT_EQ(run.code, GetParam().code);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  // One error line (a usage text may stand before it).
  size_t errorLines = 0;
  // Counts occurrences of "zoxpak: " that start a line, so usage text printed before the error
  // adds nothing unless its lines start that way.
  for (size_t at = run.err.find("zoxpak: "); at != std::string::npos; at = run.err.find("zoxpak: ", at + 1))
    errorLines += at == 0 || run.err[at - 1] == '\n';
  EXPECT_EQ(errorLines, 1u) << run.err;
  // Nothing new may stay in root after a failure, and old.zox must keep its contents even in cases
  // that name it as the archive to write.
  EXPECT_EQ(Leftovers({"f.txt", "big.exe", "signed.exe", "foreign.exe", "noversion.exe", "text.exe", "elf.exe",
                       "old.zox"}),
            std::vector<std::string>{});
  EXPECT_EQ(ReadText(root / "old.zox"), "the old archive");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoxpakAddFailure,
    ::testing::Values(
        FailureCase{"MissingInput", {"a", "out.zox", "f.txt", "missing.txt"}, 6, "cannot open missing.txt"},
        FailureCase{"MissingInputKeepsTheOldArchive", {"a", "old.zox", "missing.txt"}, 6, "cannot open"},
        FailureCase{"MissingModule", {"a", "-sfx", "none.exe", "out.zox", "f.txt"}, 6, "cannot open the module"},
        FailureCase{"ModuleTooLargeForTheSearch", {"a", "-sfx", "big.exe", "out.zox", "f.txt"}, 2, "524272"},
        FailureCase{"ModuleHoldingTheSignature", {"a", "-sfx", "signed.exe", "out.zox", "f.txt"}, 2, "signature"},
        FailureCase{"ModuleOfAnotherProduct", {"a", "-sfx", "foreign.exe", "out.zox", "f.txt"}, 2,
                    "foreign.exe is not a Zoxpak installer module (a Windows program of another product (Other Tool))"},
        FailureCase{"ModuleWithoutVersion", {"a", "-sfx", "noversion.exe", "out.zox", "f.txt"}, 2,
                    "without a version resource"},
        FailureCase{"ModuleThatIsText", {"a", "-sfx", "text.exe", "out.zox", "f.txt"}, 2, "not a Windows program"},
        FailureCase{"ModuleThatIsAnElfProgram", {"a", "-sfx", "elf.exe", "out.zox", "f.txt"}, 2,
                    "not a Windows program"},
        FailureCase{"ModuleReplacingAnArchive", {"a", "-sfx", "foreign.exe", "old.zox", "f.txt"}, 2, "not a Zoxpak"},
        FailureCase{"MissingCommentFile", {"a", "-z", "none.txt", "out.zox", "f.txt"}, 6, "comment"},
        FailureCase{"NoFilesGiven", {"a", "out.zox"}, 2, "at least one"},
        FailureCase{"UnknownSwitch", {"a", "-q", "out.zox", "f.txt"}, 2, "unknown switch -q"},
        FailureCase{"SwitchWithoutValue", {"a", "out.zox", "f.txt", "-z"}, 2, "needs a value"},
        FailureCase{"UnknownCommand", {"q", "out.zox"}, 2, "unknown command"},
        FailureCase{"ArchiveInAMissingFolder", {"a", "nowhere/out.zox", "f.txt"}, 9, "cannot create"}),
    [](const auto &info) { return std::string(info.param.fault); });

TEST_F(ZoxpakTool, ListRefusesWhatIsNotAnArchive) {
  WriteText(root / "plain.txt", "not an archive at all");
  RunResult run = Run({"l", "plain.txt"});
  EXPECT_EQ(run.code, 2);
  // The whole of standard error is fixed as one line naming the file. The exit code must be 2,
  // with nothing on standard output.
  EXPECT_EQ(run.err, "zoxpak: plain.txt: The archive is either in unknown format or damaged\n");
  EXPECT_EQ(run.out, "");

  run = Run({"l", "missing.zox"});
  EXPECT_EQ(run.code, 6);
  EXPECT_NE(run.err.find("Cannot open missing.zox"), std::string::npos) << run.err;
}

TEST_F(ZoxpakTool, ListReportsDamageWithTheReadersMessageAndCode) {
  // A stored a.txt is followed by a three-byte block. The listing must still show a.txt, then end
  // with exit code 3 and the reader's message.
  Bytes damaged = PlainArchive({FileBlock(Stored("a.txt", "xy"), "xy"), Bytes{0x01, 0x02, 0x74}});
  std::ofstream(root / "damaged.zox", std::ios::binary).write(reinterpret_cast<const char *>(damaged.data()),
                                                              static_cast<std::streamsize>(damaged.size()));
  RunResult run = Run({"l", "damaged.zox"});
  EXPECT_EQ(run.code, 3);
  EXPECT_NE(run.err.find("The file \"???\" header is corrupt"), std::string::npos) << run.err;
  EXPECT_EQ(ParseList(run.out).count("a.txt"), 1u) << run.out;
}

TEST_F(ZoxpakTool, ListShowsHostileNamesWithoutControlCharacters) {
  // The stored name holds an ESC sequence, which must be listed with the ESC shown as '?'.
  Bytes archive = PlainArchive({FileBlock(Stored("a\x1b[2Jb", ""), ""), EndBlock()});
  std::ofstream(root / "hostile.zox", std::ios::binary).write(reinterpret_cast<const char *>(archive.data()),
                                                              static_cast<std::streamsize>(archive.size()));
  RunResult run = Run({"l", "hostile.zox"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(ParseList(run.out).count("a?[2Jb"), 1u) << run.out;
}


// Names that break on Windows: one warning line each, naming the file, and exit code
// 1; with -strict an error each and no archive.
struct NameCase {
  const char *path;    // below root/tree, '/' between folders
  const char *shown;   // part of the stored name in the line
  const char *problem; // part of the problem text
};

// The test also writes twins.txt, so Twins.txt differs from it only in case, and the warning names
// twins.txt.
const NameCase kNameCases[] = {
    {"CON", "CON", "device name CON"},
    {"docs/aux.txt", "docs\\aux.txt", "device name AUX"},
    {"com1.log", "com1.log", "device name COM1"},
    {"lpt9", "lpt9", "device name LPT9"},
    {"trailing.", "trailing.", "ends in a dot"},
    {"blank ", "blank ", "ends in a blank"},
    {"lt<", "lt<", "'<'"},
    {"gt>", "gt>", "'>'"},
    {"colon:", "colon:", "':'"},
    {"quote\"", "quote\"", "'\"'"},
    {"bar|", "bar|", "'|'"},
    {"question?", "question?", "'?'"},
    {"star*", "star*", "'*'"},
    {"dot./inside.txt", "dot.\\inside.txt", "its folder dot. ends in a dot"},
    {"Twins.txt", "twins.txt", "only in case"},
};

TEST_F(ZoxpakTool, NamesThatBreakOnWindowsAreWarnedAboutOrRefusedWithStrict) {
  for (const NameCase &c : kNameCases)
    WriteText(root / "tree" / c.path, "x");
  WriteText(root / "tree/twins.txt", "y");
  // A 200-character folder and a 70-character file give a stored name of "tree\" plus 271
  // characters. That is 276 characters in all, above the 259 limit.
  std::string longName = std::string(200, 'd') + "/" + std::string(70, 'f');
  WriteText(root / "tree" / longName, "long");
  WriteText(root / "tree/fine.txt", "fine");

  RunResult warned = Run({"a", "warned.zox", "tree"});
  EXPECT_EQ(warned.code, 1) << warned.err;
  // Each warning must start with "zoxpak: warning: " and the stored name, and its problem text
  // must be on that same line.
  for (const NameCase &c : kNameCases) {
    std::string shown = std::string("tree\\") + c.shown;
    size_t at = warned.err.find("zoxpak: warning: " + shown);
    ASSERT_NE(at, std::string::npos) << c.path << "\n" << warned.err;
    size_t end = warned.err.find('\n', at);
    EXPECT_NE(warned.err.substr(at, end - at).find(c.problem), std::string::npos) << warned.err.substr(at, end - at);
  }
  EXPECT_NE(warned.err.find("longer than the 259 characters"), std::string::npos) << warned.err;
  EXPECT_EQ(warned.err.find("fine.txt"), std::string::npos) << warned.err;
  EXPECT_TRUE(fs::exists(root / "warned.zox"));

  // With -strict the same tree gives errors instead of warnings, exit code 2 and no archive.
  RunResult strict = Run({"a", "-strict", "strict.zox", "tree"});
  EXPECT_EQ(strict.code, 2);
  EXPECT_NE(strict.err.find("zoxpak: tree\\CON is the device name CON"), std::string::npos) << strict.err;
  EXPECT_NE(strict.err.find("would break on Windows (-strict)"), std::string::npos) << strict.err;
  EXPECT_FALSE(fs::exists(root / "strict.zox"));
}

// Links below a named folder: passed over with a warning, or with -L stored as what
// they point to; a link back into a folder above is never followed.
TEST_F(ZoxpakTool, LinksArePassedOverOrFollowedWithL) {
  WriteText(root / "tree/real.txt", "real");
  WriteText(root / "elsewhere/inner.txt", "inner");
  // file-link points to real.txt, and folder-link points to a folder outside tree. loop points to
  // root, the parent of tree, which contains tree again.
  fs::create_symlink("real.txt", root / "tree/file-link");
  fs::create_directory_symlink("../elsewhere", root / "tree/folder-link");
  fs::create_directory_symlink("..", root / "tree/loop");
  RunResult plain = Run({"a", "plain.zox", "tree"});
  // Passing over links is a warning, so the exit code is 1, and nothing reached only through a
  // link is stored.
  EXPECT_EQ(plain.code, 1);
  EXPECT_NE(plain.err.find("passing over the link tree/file-link (-L stores what it points to)"), std::string::npos)
      << plain.err;
  std::map<std::string, Listed> rows = ParseList(Run({"l", "plain.zox"}).out);
  EXPECT_EQ(rows.count("tree\\file-link") + rows.count("tree\\folder-link\\inner.txt"), 0u);

  RunResult followed = Run({"a", "-L", "followed.zox", "tree"});
  EXPECT_EQ(followed.code, 1) << "the loop is still warned about";
  EXPECT_NE(followed.err.find("tree/loop, which leads back into a folder above it"), std::string::npos) << followed.err;
  rows = ParseList(Run({"l", "followed.zox"}).out);
  EXPECT_EQ(rows.count("tree\\file-link"), 1u);
  EXPECT_EQ(rows.count("tree\\folder-link\\inner.txt"), 1u);
}

// Progress is for people: on a terminal one line rewritten in place, never in a pipe
// or with -bd; the summary line comes every time.
TEST_F(ZoxpakTool, ProgressOnlyOnATerminalAndASummaryEveryTime) {
  // The 300000 bytes plus 1 make the 300001 expected in each summary.
  WriteText(root / "tree/a.txt", std::string(300000, 'a'));
  WriteText(root / "tree/b.txt", "b");
  std::string terminal = RunOnTerminal({"a", "t1.zox", "tree"});
  // On a terminal the progress line is rewritten with CR and shows a speed in MB/s.
  EXPECT_NE(terminal.find("\r"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("MB/s"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("Added 2 files, 1 folders: 300001 bytes -> "), std::string::npos) << terminal;

  std::string quiet = RunOnTerminal({"a", "-bd", "t2.zox", "tree"});
  EXPECT_EQ(quiet.find("MB/s"), std::string::npos) << quiet;

  // Run writes to files, not a terminal, so no progress and no CR may appear, while the summary
  // still goes to standard output.
  RunResult piped = Run({"a", "t3.zox", "tree"});
  EXPECT_EQ(piped.err.find("MB/s"), std::string::npos) << piped.err;
  EXPECT_EQ(piped.err.find('\r'), std::string::npos);
  EXPECT_NE(piped.out.find("Added 2 files, 1 folders: 300001 bytes -> "), std::string::npos) << piped.out;

  // The archive from the piped run is then tested and extracted into out, and each command prints
  // its own summary.
  RunResult tested = Run({"t", "t3.zox"});
  EXPECT_NE(tested.out.find("Tested 2 files, 1 folders, 300001 bytes; 0 errors in "), std::string::npos) << tested.out;
  RunResult extracted = Run({"x", "t3.zox", "out"});
  EXPECT_NE(extracted.out.find("Extracted 2 files, 1 folders, 300001 bytes; 0 errors in "), std::string::npos)
      << extracted.out;
}

// Help that answers: every switch in the usage, the details of each command, and a
// clear line for a command that does not exist.
TEST_F(ZoxpakTool, HelpNamesEverySwitchAndEachCommand) {
  RunResult help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  // Each switch must appear in the usage. '-s ' carries its blank so that it cannot match -sfx or
  // -strict.
  for (const char *sw : {"-sfx", "-z", "-messages", "-m0", "-s ", "-strict", "-L", "-x PATTERN", "-x@LISTFILE",
                         "@LISTFILE", "-v", "-y", "-o-", "-o+", "-pPASSWORD",
                         "-bd", "help [COMMAND]"})
    EXPECT_NE(help.out.find(sw), std::string::npos) << sw;
  for (const char *command : {"a", "l", "x", "t"}) {
    RunResult details = Run({"help", command});
    EXPECT_EQ(details.code, 0);
    // rfind from position 0 checks that the details start with "zoxpak <command> ".
    EXPECT_EQ(details.out.rfind(std::string("zoxpak ") + command + " ", 0), 0u) << details.out;
  }
  RunResult unknown = Run({"help", "q"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("help: no command 'q'"), std::string::npos) << unknown.err;
}


// Exclusions (-x PATTERN, -x@LISTFILE) and a list file of inputs (@LISTFILE): what
// is left out is left out with everything below it; list files take CR LF lines and
// empty lines.
TEST_F(ZoxpakTool, ExclusionsAndListFilesChooseWhatIsPacked) {
  for (const char *name : {"tree/keep.txt", "tree/skip.tmp", "tree/sub/skip.tmp", "tree/sub/keep2.txt",
                           "tree/build/obj.o", "tree/docs/a.md"})
    WriteText(root / name, "x");
  // Both list files mix CR LF lines, LF lines and empty lines, and all must be read as plain
  // entries.
  WriteText(root / "exclude.lst", "*.tmp\r\n\r\ntree/build\n");
  WriteText(root / "inputs.lst", "tree/keep.txt\r\ntree/docs\n\n");
  // *.tmp removes skip.tmp at both depths, and tree/build is left out together with obj.o below
  // it.
  const std::set<std::string> kept = {"tree", "tree\\keep.txt", "tree\\sub", "tree\\sub\\keep2.txt", "tree\\docs",
                                      "tree\\docs\\a.md"};
  auto names = [&](const std::string &archive) {
    std::set<std::string> listed;
    for (const auto &[name, row] : ParseList(Run({"l", archive}).out))
      listed.insert(name);
    return listed;
  };
  ASSERT_EQ(Run({"a", "-x", "*.tmp", "-x", "tree/build", "switches.zox", "tree"}).code, 0);
  EXPECT_EQ(names("switches.zox"), kept);
  ASSERT_EQ(Run({"a", "-x@exclude.lst", "listed.zox", "tree"}).code, 0);
  EXPECT_EQ(names("listed.zox"), kept);
  ASSERT_EQ(Run({"a", "inputs.zox", "@inputs.lst"}).code, 0);
  // Only what the list names is stored: there is no entry for tree or tree\sub, and docs comes
  // with its contents.
  EXPECT_EQ(names("inputs.zox"), (std::set<std::string>{"tree\\keep.txt", "tree\\docs", "tree\\docs\\a.md"}));
  RunResult missing = Run({"a", "-x@none.lst", "none.zox", "tree"});
  // A missing exclusion list gives exit code 6, and no archive is created.
  EXPECT_EQ(missing.code, 6);
  EXPECT_NE(missing.err.find("cannot open the list file none.lst"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(root / "none.zox"));
}


// l -v: method, version, CRC and the solid mark of every entry, as the headers say.
TEST_F(ZoxpakTool, VerboseListShowsMethodVersionCrcAndMarks) {
  WriteText(root / "tree/a.txt", std::string(5000, 'a'));
  WriteText(root / "tree/b.txt", std::string(5000, 'b'));
  // -s asks for a solid archive and -m5 asks for method 5, as the listing below expects.
  ASSERT_EQ(Run({"a", "-s", "-m5", "solid.zox", "tree"}).code, 0);
  RunResult list = Run({"l", "-v", "solid.zox"});
  ASSERT_EQ(list.code, 0) << list.err;
  char crc[16];
  std::snprintf(crc, sizeof(crc), "%08X", Crc32Of(std::string(5000, 'b').data(), 5000));
  // b.txt, the second file, must show m5, 2.9, its CRC as eight upper-case hex digits and the S
  // mark. The folder tree shows m0, 2.0 and a zero CRC.
  EXPECT_NE(list.out.find(std::string("m5   2.9  ") + crc + "  S...  tree\\b.txt\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("m0   2.0  00000000  ....  tree\n"), std::string::npos) << list.out;
}

}  // namespace

#endif  // ZOXPAK_BINARY
