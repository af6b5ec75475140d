// zoxpak x and zoxpak t, run as the program: the switches, the questions on the
// terminal, installers, and the exit codes of the fatal paths, which end the process.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "extract_fixture.h"
#include "lz_reference_streams.h"
#include "module_image.h"

#ifdef ZOXPAK_BINARY

namespace extract_test {
namespace {

// code is -1 when the process did not end through exit, for example when a signal killed it.
struct RunResult {
  int code;
  std::string output;  // standard output and standard error together
};

class ZoxpakExtractTest : public ExtractTest {
 protected:
  // Runs zoxpak with the arguments (a shell word list) in root, with input as its
  // standard input (empty: an input that ends at once).
  RunResult Run(const std::string &arguments, const std::string &input = "") {
    // The arguments are left unquoted so the shell splits them into words; the input, output and
    // paths are single-quoted.
    fs::path inputFile = root / "input.txt";
    fs::path outputFile = root / "output.txt";
    std::ofstream(inputFile) << input;
    std::string command = "cd '" + root.string() + "' && '" + ZOXPAK_BINARY + "' " + arguments + " <'" +
                          inputFile.string() + "' >'" + outputFile.string() + "' 2>&1";
    // On POSIX std::system returns a wait status, which WIFEXITED and WEXITSTATUS decode.
    int status = std::system(command.c_str());
    RunResult result;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    // Both files are removed so they are not left in root for later runs.
    fs::remove(inputFile);
    fs::remove(outputFile);
    return result;
  }

  // A source tree in root/src, packed into root/tree.zox by zoxpak a.
  void PackTree() {
    // The tree has a short text, a 150000-byte pattern, an empty file and an empty folder. It is
    // packed by its relative name, so entries start with src/.
    WriteBytes(root / "src/a.txt", Text("alpha"));
    WriteBytes(root / "src/sub/big.bin", Pattern(150000));
    WriteBytes(root / "src/sub/empty.txt", {});
    fs::create_directories(root / "src/emptydir");
    RunResult packed = Run("a tree.zox src");
    ASSERT_EQ(packed.code, 0) << packed.output;
  }

  // The names below a folder with the content of each file.
  static std::map<std::string, Bytes> Contents(const fs::path &folder) {
    // Folders, whose names end in '/', map to empty Bytes, so comparing maps checks names, empty
    // folders and file contents together.
    std::map<std::string, Bytes> contents;
    for (const std::string &name : ListTree(folder))
      contents[name] = name.back() == '/' ? Bytes() : ReadBytes(folder / name);
    return contents;
  }
};

// Neither out nor out/deeper exists beforehand; the entries keep their src/ prefix, so the copy
// sits at out/deeper/src.
TEST_F(ZoxpakExtractTest, ExtractsIntoANewDestinationAndTestsCleanly) {
  PackTree();
  RunResult extracted = Run("x tree.zox out/deeper");
  EXPECT_EQ(extracted.code, 0) << extracted.output;
  EXPECT_EQ(Contents(root / "out/deeper/src"), Contents(root / "src"));
  RunResult tested = Run("t tree.zox");
  EXPECT_EQ(tested.code, 0) << tested.output;
  EXPECT_NE(tested.output.find("All OK"), std::string::npos) << tested.output;
}

// Without a destination the entries go below root, the folder Run changes into.
TEST_F(ZoxpakExtractTest, ExtractsIntoTheCurrentFolderByDefault) {
  PackTree();
  RunResult extracted = Run("x tree.zox");
  EXPECT_EQ(extracted.code, 0) << extracted.output;
  EXPECT_EQ(ReadBytes(root / "src/a.txt"), Text("alpha"));
}

// A 40000-byte module image is packed with -sfx into setup.exe, and x is then given setup.exe with
// no switch marking it as an installer.
TEST_F(ZoxpakExtractTest, InstallerIsExtractedLikeAPlainArchive) {
  PackTree();
  module_image::Options module;
  module.size = 40000;
  std::string image = module_image::Image(module);
  WriteBytes(root / "module.exe", Bytes(image.begin(), image.end()));
  RunResult packed = Run("a -sfx module.exe setup.exe src");
  ASSERT_EQ(packed.code, 0) << packed.output;
  RunResult extracted = Run("x setup.exe out");
  EXPECT_EQ(extracted.code, 0) << extracted.output;
  EXPECT_EQ(Contents(root / "out/src"), Contents(root / "src"));
}

// switches go before the archive name and input is what the terminal answers.
struct AnswerCase {
  const char *name;
  const char *switches;
  const char *input;
  int code;
  const char *content;  // of the existing read-only src/a.txt afterwards
};

class ZoxpakAnswerTest : public ZoxpakExtractTest, public ::testing::WithParamInterface<AnswerCase> {};

// The existing a.txt is read-only, so each case that expects "alpha" also needs that attribute to
// be overcome.
TEST_P(ZoxpakAnswerTest, ExistingFileFollowsSwitchesOrTerminalAnswer) {
  const AnswerCase &c = GetParam();
  PackTree();
  WriteBytes(root / "out/src/a.txt", Text("mine"));
  MakeReadOnly(root / "out/src/a.txt");
  RunResult result = Run(std::string("x ") + c.switches + " tree.zox out", c.input);
  EXPECT_EQ(result.code, c.code) << result.output;
  EXPECT_EQ(ReadBytes(root / "out/src/a.txt"), Text(c.content)) << result.output;
}

// -y and -o+ overwrite, -o- keeps, and the terminal's y or n decide per file; c cancels the whole
// run with 255 and keeps the file.
const AnswerCase kAnswerCases[] = {
    {"YesSwitch", "-y", "", 0, "alpha"},
    {"KeepSwitch", "-o-", "", 0, "mine"},
    {"OverwriteSwitch", "-o+", "", 0, "alpha"},
    {"TerminalYes", "", "y\n", 0, "alpha"},
    {"TerminalNo", "", "n\n", 0, "mine"},
    // Input that ends: the question cannot be answered, the file is kept.
    {"NoInput", "", "", 0, "mine"},
    {"TerminalCancel", "", "c\n", 255, "mine"},
};

INSTANTIATE_TEST_SUITE_P(Answers, ZoxpakAnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase> &info) { return info.param.name; });

// "r" asks for a new name, and the next line gives it; the entry is written under that name in the
// same folder.
TEST_F(ZoxpakExtractTest, RenameOnTheTerminalWritesUnderTheNewName) {
  PackTree();
  WriteBytes(root / "out/src/a.txt", Text("mine"));
  RunResult result = Run("x tree.zox out", "r\nrenamed.txt\n");
  EXPECT_EQ(result.code, 0) << result.output;
  EXPECT_EQ(ReadBytes(root / "out/src/renamed.txt"), Text("alpha"));
}

// ok.txt is added first and stays intact, so x can write it before the damaged entry fails its
// CRC.
TEST_F(ZoxpakExtractTest, DamagedDataEndsWithCode3AndLeavesNoOutput) {
  Bytes data = Pattern(90000);
  FixtureArchive archive;
  archive.AddFile("ok.txt", Text("fine"));
  archive.AddFile("damaged.bin", data);
  archive.End();
  Bytes bytes = archive.Data();
  bytes[bytes.size() - 30000] ^= 0x40;  // inside damaged.bin's data
  WriteBytes(root / "damaged.zox", bytes);

  // t reports the failure with code 3 and writes no file.
  RunResult tested = Run("t damaged.zox");
  EXPECT_EQ(tested.code, 3) << tested.output;
  EXPECT_NE(tested.output.find("CRC failed in damaged.bin"), std::string::npos) << tested.output;
  EXPECT_FALSE(fs::exists(root / "damaged.bin")) << "t writes nothing";

  RunResult extracted = Run("x damaged.zox out");
  EXPECT_EQ(extracted.code, 3) << extracted.output;
  EXPECT_EQ(ReadBytes(root / "out/ok.txt"), Text("fine"));
  EXPECT_FALSE(fs::exists(root / "out/damaged.bin"));
}

// The data stays stored bytes, but the header names a method the extractor does not know, so it
// must stop with code 1 and the method message.
TEST_F(ZoxpakExtractTest, UnknownMethodEndsWithCode1) {
  Bytes data = Pattern(500);
  FileHeaderFields packed = FixtureArchive::StoredHeader("packed.bin", data);
  packed.unpVer = 20;
  packed.method = 0x33;
  FixtureArchive archive;
  archive.AddRaw(packed, data);
  archive.End();
  archive.Save(root / "method.zox");
  RunResult result = Run("x method.zox out");
  EXPECT_EQ(result.code, 1) << result.output;
  EXPECT_NE(result.output.find("Unknown method in packed.bin"), std::string::npos) << result.output;
}

// Compressed entries (reference streams of an independent encoder) in a solid
// archive: t checks them, x writes them, and a damaged one fails its CRC.
TEST_F(ZoxpakExtractTest, CompressedEntriesAreTestedAndExtracted) {
  // Reference streams packed by another encoder; in the solid archive s2.bin carries kFileSolid
  // and is unpacked after s1.bin.
  ReferenceStream text = LoadStream("lz_text");
  ReferenceStream first = LoadStream("solid_1");
  ReferenceStream second = LoadStream("solid_2");
  FixtureArchive archive(kMainSolid);
  archive.AddRaw(CompressedHeader("s1.bin", first.packed, first.out), first.packed);
  archive.AddRaw(CompressedHeader("s2.bin", second.packed, second.out, 29, kFileSolid), second.packed);
  archive.AddRaw(CompressedHeader("text.txt", text.packed, text.out, 36), text.packed);
  archive.End();
  archive.Save(root / "lz.zox");
  RunResult tested = Run("t lz.zox");
  EXPECT_EQ(tested.code, 0) << tested.output;
  EXPECT_NE(tested.output.find("All OK"), std::string::npos) << tested.output;
  RunResult extracted = Run("x lz.zox out");
  EXPECT_EQ(extracted.code, 0) << extracted.output;
  EXPECT_TRUE(ReadBytes(root / "out/s1.bin") == first.out);
  EXPECT_TRUE(ReadBytes(root / "out/s2.bin") == second.out);
  EXPECT_TRUE(ReadBytes(root / "out/text.txt") == text.out);

  // One byte in the middle of the packed text is flipped, and the entry alone in an archive must
  // fail its CRC with code 3.
  Bytes damaged = text.packed;
  damaged[damaged.size() / 2] ^= 0x21;
  FixtureArchive bad;
  bad.AddRaw(CompressedHeader("text.txt", damaged, text.out, 36), damaged);
  bad.End();
  bad.Save(root / "bad.zox");
  RunResult failed = Run("t bad.zox");
  EXPECT_EQ(failed.code, 3) << failed.output;
  EXPECT_NE(failed.output.find("CRC failed in text.txt"), std::string::npos) << failed.output;
}

TEST_F(ZoxpakExtractTest, PasswordSwitchAnswersThePrompt) {
  // The header is built from other bytes than the data it carries, so the run ends with the CRC
  // failure of code 3. What matters is that -psecret leaves no Password question in the output.
  FileHeaderFields head = FixtureArchive::StoredHeader("enc.bin", Pattern(112, 3));
  head.flags |= kFileEncrypted;
  FixtureArchive archive;
  archive.AddRaw(head, Pattern(112, 4));
  archive.End();
  archive.Save(root / "enc.zox");
  RunResult result = Run("x -psecret enc.zox out");
  EXPECT_EQ(result.code, 3) << result.output;
  EXPECT_EQ(result.output.find("Password"), std::string::npos) << "no question: " << result.output;
  EXPECT_NE(result.output.find("CRC failed in the encrypted file enc.bin"), std::string::npos) << result.output;
}

// A FIFO stands where the entry is to be written; with -y no question is asked, and the run must
// end with code 5 and the write-error message.
TEST_F(ZoxpakExtractTest, DeviceUnderAnEntryNameEndsWithCode5) {
  FixtureArchive archive;
  archive.AddFile("fifo", Text("into a device"));
  archive.End();
  archive.Save(root / "device.zox");
  fs::create_directories(root / "out");
  ASSERT_EQ(mkfifo((root / "out/fifo").string().c_str(), 0600), 0);
  RunResult result = Run("x -y device.zox out");
  EXPECT_EQ(result.code, 5) << result.output;
  EXPECT_NE(result.output.find("Write error in the file fifo"), std::string::npos) << result.output;
}

// An interrupted extraction ends as a cancelled one: exit code 255, and the file it
// was writing is deleted. The packer is stopped while the file is being written,
// given the signal, and let go on.
class ZoxpakInterruptTest : public ZoxpakExtractTest, public ::testing::WithParamInterface<int> {};

TEST_P(ZoxpakInterruptTest, LeavesNoPartialFileAndEndsWithCode255) {
  {
    // Seeking to 64 MiB minus one and writing one byte gives a 64 MiB file, large enough that its
    // extraction lasts long enough to be caught while it runs.
    std::ofstream big(root / "big.bin", std::ios::binary);
    big.seekp((64 << 20) - 1);
    big.put('z');
  }
  ASSERT_EQ(Run("a -m0 big.zox big.bin").code, 0);
  fs::path partial = root / "out/big.bin";
  // The child's standard streams go to /dev/null so no question waits on the terminal; 120 and 121
  // mark a failed chdir or exec.
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(root.c_str()) != 0)
      _exit(120);
    execl(ZOXPAK_BINARY, ZOXPAK_BINARY, "x", "-y", "big.zox", "out", static_cast<char *>(nullptr));
    _exit(121);
  }
  bool caught = false;
  // Polls every 50 µs, up to 200000 times, for the output to appear, and stops the packer as soon
  // as it does.
  for (int i = 0; i < 200000 && !caught; i++) {
    if (fs::exists(partial)) {
      kill(pid, SIGSTOP);
      caught = true;
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  int status = 0;
  ASSERT_TRUE(caught);
  // WUNTRACED reports the stop; had the packer already finished, the status would show an exit
  // instead.
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status)) << "stopped too late: the file was finished";
  // Stopped for longer than the checkpoints' quiet start, the next one acts.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The signal stays pending while the process is stopped and is handled once SIGCONT lets it go
  // on.
  kill(pid, GetParam());
  kill(pid, SIGCONT);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // WIFEXITED means the packer caught the signal and called exit, rather than being killed by it.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_FALSE(fs::exists(partial));
}

// Each case is named with strsignal's text for its signal.
INSTANTIATE_TEST_SUITE_P(Signals, ZoxpakInterruptTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto &info) { return std::string(strsignal(info.param)); });

// A missing archive ends with code 6 and a foreign file with code 2, and neither run may create
// the out folder.
TEST_F(ZoxpakExtractTest, MissingOrForeignArchiveIsRefused) {
  RunResult missing = Run("x missing.zox out");
  EXPECT_EQ(missing.code, 6) << missing.output;
  EXPECT_NE(missing.output.find("Cannot open missing.zox"), std::string::npos) << missing.output;
  WriteBytes(root / "foreign.bin", Pattern(3000));
  RunResult foreign = Run("t foreign.bin");
  EXPECT_EQ(foreign.code, 2) << foreign.output;
  EXPECT_NE(foreign.output.find("unknown format or damaged"), std::string::npos) << foreign.output;
  EXPECT_FALSE(fs::exists(root / "out")) << "no destination made for an archive that is not there";
}

}  // namespace
}  // namespace extract_test

#endif  // ZOXPAK_BINARY
