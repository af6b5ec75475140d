// zoxpak a with compression (-m0..-m5) and solid archives (-s), run as the program:
// zoxpak x gives back the same tree; the headers say what the format asks for
// (method per level, stored where compression does not pay, the solid flags); the
// comment is compressed when that makes it smaller.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "archive/archive.h"
#include "extract_fixture.h"

#ifdef ZOXPAK_BINARY

namespace extract_test {
namespace {

// Seeded with a fixed value, so each run makes the same bytes; random bytes do not compress, which
// is what lets the stored-method check on random.dat work.
Bytes RandomData(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t &x : b)
    x = static_cast<uint8_t>(rng());
  return b;
}

// The eight-word vocabulary repeats heavily, so the text packs well below half its size. The same
// seed always gives the same word sequence, so a shorter call is a prefix of a longer one. resize
// then cuts the last word to give exactly n bytes.
Bytes Prose(size_t n, unsigned seed) {
  static const char *kWords[] = {"install ", "the ", "files ", "into ", "a ", "folder\r\n", "setup ", "program "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n)
    s += kWords[rng() % 8];
  s.resize(n);
  return Text(s);
}

// One header as the product reader sees it.
struct SeenEntry {
  // Header flags, checked against kFileSolid and kFileDirectoryMask.
  uint16 flags;
  // Method byte: kMethodStored, or the level's code from 0x31 to 0x35.
  uint8_t method;
  // Full packed and unpacked sizes; for a stored entry they are equal.
  uint64 packSize, unpSize;
};

class ZoxpakCompressTest : public ExtractTest {
 protected:
  // Runs in root through the shell, with stdout and stderr both captured in output for failure
  // messages. Returns the exit code, or -1 if the program did not exit normally.
  int Run(const std::string &arguments) {
    std::string command = "cd '" + root.string() + "' && '" + ZOXPAK_BINARY + "' " + arguments + " >'" +
                          (root / "output.txt").string() + "' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(root / "output.txt");
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Gives twelve headers: src, six documents, bin, random.dat, records.bin, empty and emptydir.
  // The six documents share seed 1, so each is a prefix of the longer ones and gain from a solid
  // stream. records.bin cycles through seven patterns, so each record repeats the one seven
  // before.
  void MakeTree() {
    for (int i = 0; i < 6; i++)
      WriteBytes(root / ("src/doc" + std::to_string(i) + ".txt"), Prose(3000 + i * 500, 1));  // alike
    WriteBytes(root / "src/bin/random.dat", RandomData(30000, 2));
    Bytes records;
    for (int i = 0; i < 120; i++) {
      Bytes record = Pattern(1000, 1 + i % 7);
      records.insert(records.end(), record.begin(), record.end());
    }
    WriteBytes(root / "src/bin/records.bin", records);
    WriteBytes(root / "src/bin/empty", {});
    fs::create_directories(root / "src/emptydir");
  }

  // Directories from ListTree end in '/' and map to empty bytes, so comparing two maps checks both
  // the tree's shape and every file's content.
  static std::map<std::string, Bytes> Contents(const fs::path &folder) {
    std::map<std::string, Bytes> contents;
    for (const std::string &name : ListTree(folder))
      contents[name] = name.back() == '/' ? Bytes() : ReadBytes(folder / name);
    return contents;
  }

  // The main header's flags and every file header, by name.
  std::map<std::string, SeenEntry> Headers(const fs::path &path, uint16 *mainFlags) {
    std::map<std::string, SeenEntry> seen;
    Archive archive;
    EXPECT_TRUE(archive.Open(path.c_str()));
    EXPECT_TRUE(archive.IsArchive(false));
    *mainFlags = archive.mainHead.flags;
    // Each header is read with the product reader. SeekToNext moves past its data before the next
    // ReadHeader, and the loop stops when ReadHeader returns no positive value.
    while (archive.ReadHeader() > 0) {
      if (archive.curHeaderType == kFileHead) {
        const FileHeader &h = archive.fileHead;
        seen[h.fileName] = {h.flags, h.method, h.fullPackSize, h.fullUnpSize};
      } else if (archive.curHeaderType == kSubHead && std::string(archive.subHead.fileName) == "CMT") {
        const FileHeader &h = archive.subHead;
        seen["CMT"] = {h.flags, h.method, h.fullPackSize, h.fullUnpSize};
      }
      archive.SeekToNext();
    }
    archive.Close();
    return seen;
  }

  std::string output;
};

struct SwitchCase {
  const char *switches;
  uint8_t method;
  bool solid;
};

// Each level's method byte is 0x30 plus the level. With no switches the default is level 3, or
// 0x33, and -s marks the archive solid.
const SwitchCase kSwitchCases[] = {
    {"-m0", 0x30, false}, {"-m1", 0x31, false}, {"-m2", 0x32, false},    {"-m3", 0x33, false},
    {"", 0x33, false},    {"-m4", 0x34, false}, {"-m5", 0x35, false},    {"-s", 0x33, true},
    {"-s -m1", 0x31, true}, {"-m5 -s", 0x35, true}, {"-s -m0", 0x30, true},
};

class ZoxpakMethodTest : public ZoxpakCompressTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ZoxpakMethodTest, ExtractsTheSameTreeWithTheMethodAndSolidFlagsOfTheSwitches) {
  const SwitchCase &c = GetParam();
  MakeTree();
  ASSERT_EQ(Run(std::string("a ") + c.switches + " tree.zox src"), 0) << output;
  ASSERT_EQ(Run("x -y tree.zox out"), 0) << output;
  EXPECT_EQ(Contents(root / "out/src"), Contents(root / "src"));
  EXPECT_EQ(Run("t tree.zox"), 0) << output;

  uint16 mainFlags = 0;
  std::map<std::string, SeenEntry> headers = Headers(root / "tree.zox", &mainFlags);
  EXPECT_EQ((mainFlags & kMainSolid) != 0, c.solid);
  ASSERT_EQ(headers.size(), 12u);  // src, six documents, bin with three files, emptydir
  for (const auto &[name, h] : headers) {
    // src is the first entry, so it has no earlier entry to continue and carries no solid flag.
    bool first = name == "src";
    EXPECT_EQ((h.flags & kFileSolid) != 0, c.solid && !first) << name;
    bool directory = (h.flags & kFileDirectoryMask) == kFileDirectoryMask;
    // Directories and empty files are always stored.
    if (directory || h.unpSize == 0) {
      EXPECT_EQ(h.method, kMethodStored) << name;
    } else if (name == "src\\bin\\random.dat" && !c.solid) {
      EXPECT_EQ(h.method, kMethodStored) << "random data must be stored, not grown";
      EXPECT_EQ(h.packSize, h.unpSize);
    } else {
      EXPECT_EQ(h.method, c.method) << name;
      if (c.method != kMethodStored && name != "src\\bin\\random.dat") {
        EXPECT_LT(h.packSize, h.unpSize / 2) << name;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, ZoxpakMethodTest, ::testing::ValuesIn(kSwitchCases));

TEST_F(ZoxpakCompressTest, LongCommentIsCompressedAndReadBack) {
  Bytes script = Text("Title=Compressed comment\r\nText\r\n{\r\n");
  Bytes prose = Prose(6000, 3);
  script.insert(script.end(), prose.begin(), prose.end());
  Bytes end = Text("\r\n}\r\n");
  script.insert(script.end(), end.begin(), end.end());
  WriteBytes(root / "script.txt", script);
  WriteBytes(root / "src/a.txt", Text("alpha"));
  // Both levels write c.zox, which is removed at the end of each pass so the -m0 run starts
  // without the earlier archive.
  for (const char *level : {"-m3", "-m0"}) {
    ASSERT_EQ(Run(std::string("a ") + level + " -z script.txt c.zox src"), 0) << output;
    uint16 mainFlags = 0;
    std::map<std::string, SeenEntry> headers = Headers(root / "c.zox", &mainFlags);
    ASSERT_EQ(headers.count("CMT"), 1u) << level;
    // The unpacked size is the script's full size at either level.
    EXPECT_EQ(headers["CMT"].unpSize, script.size());
    if (std::string(level) == "-m3") {
      EXPECT_EQ(headers["CMT"].method, 0x33);
      EXPECT_LT(headers["CMT"].packSize, script.size() / 2);
    } else {
      EXPECT_EQ(headers["CMT"].method, kMethodStored);
    }

    Archive archive;
    ASSERT_TRUE(archive.Open((root / "c.zox").c_str()));
    ASSERT_TRUE(archive.IsArchive(false));
    Array<byte> text;
    ASSERT_TRUE(archive.GetComment(&text)) << level;
    // GetComment must give back the exact script, whether it was compressed or stored.
    EXPECT_EQ(Bytes(&text[0], &text[0] + text.size), script) << level;
    archive.Close();
    fs::remove(root / "c.zox");
  }
}

// An entry larger than the packer's memory bound (64 MB at the default level) is
// streamed through the encoder, not held: a sparse file with stretches of noise far
// apart packs, tests clean (every byte through the CRC) and lists its full size.
TEST_F(ZoxpakCompressTest, EntryLargerThanTheMemoryBoundRoundTrips) {
  // 72 MB plus 12345 bytes, or 75509817 bytes, is above the 64 MB bound at the default level.
  const off_t kSize = (72 << 20) + 12345;
  fs::create_directories(root / "src");
  {
    std::ofstream big(root / "src/big.bin", std::ios::binary);
    Bytes noise = RandomData(1 << 16, 7);
    // The same 64 KiB of noise goes at 0, 5 MB, 40 MB and at the end. The last write ends exactly
    // at kSize and so sets the file size, and the gaps read back as zeros.
    for (off_t at : {off_t{0}, off_t{5} << 20, off_t{40} << 20, kSize - (1 << 16)}) {
      big.seekp(at);
      big.write(reinterpret_cast<const char *>(noise.data()), static_cast<std::streamsize>(noise.size()));
    }
  }
  ASSERT_EQ(fs::file_size(root / "src/big.bin"), static_cast<uintmax_t>(kSize));
  ASSERT_EQ(Run("a big.zox src/big.bin"), 0) << output;
  uint16 mainFlags = 0;
  std::map<std::string, SeenEntry> headers = Headers(root / "big.zox", &mainFlags);
  EXPECT_EQ(headers["src\\big.bin"].unpSize, static_cast<uint64>(kSize));
  EXPECT_EQ(headers["src\\big.bin"].method, 0x33);
  // Four noise copies add up to 256 KiB, and the zero runs shrink to little, so the whole packs
  // under 1 MB.
  EXPECT_LT(headers["src\\big.bin"].packSize, 1u << 20);
  EXPECT_EQ(Run("t big.zox"), 0) << output;
}

TEST_F(ZoxpakCompressTest, UnknownLevelIsRefused) {
  WriteBytes(root / "src/a.txt", Text("alpha"));
  // Levels run only from 0 to 5, so the program must exit nonzero, name the switch and leave no
  // archive.
  EXPECT_NE(Run("a -m6 x.zox src"), 0);
  EXPECT_NE(output.find("unknown switch -m6"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(root / "x.zox"));
}

}  // namespace
}  // namespace extract_test

#endif
