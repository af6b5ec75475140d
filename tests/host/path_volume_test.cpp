// Volume names: where the number sits and what the next volume is called, with both
// numberings. Portable: the Windows test program runs these tables too (tests/win32).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/path_names.h"
#include "platform/volume_names.h"

namespace {

// position is an offset from the start of name; names without a digit, such as "setup.zox" and "",
// give 0, the start itself.
struct VolNumCase {
  const char *name;
  int position;  // index of the last digit of the volume number
};

class GetVolNumPartTable : public ::testing::TestWithParam<VolNumCase> {};

TEST_P(GetVolNumPartTable, LastDigitOfTheVolumeNumber) {
  const VolNumCase &c = GetParam();
  // The pointer difference turns the returned pointer into the index the table gives.
  EXPECT_EQ(GetVolNumPart(c.name) - c.name, c.position) << c.name;
}

// When the name holds more than one number the table fixes which counts: "disk1_part2.zox" gives
// 10, the '2' of part2, and "v2.part3.zox" gives 7, but "a.1b2.zox" gives 2, the '1' after the
// first dot, and "x.a1.2.zox" gives 5, the lone '2'.
INSTANTIATE_TEST_SUITE_P(Names, GetVolNumPartTable,
                         ::testing::ValuesIn(std::vector<VolNumCase>{
                             {"a.1b2.zox", 2},
                             {"disk1_part2.zox", 10},
                             {"setup.part01.zox", 11},
                             {"setup.zox", 0},
                             {"", 0},
                             {"12", 1},
                             {"v2.part3.zox", 7},
                             {"x.a1.2.zox", 5},
                         }));

// oldNumbering chooses numbering in the extension (.z00, .z01, ...) over a counter in the name
// with a .zox extension.
struct NextCase {
  const char *name;
  bool oldNumbering;
  const char *next;
};

class NextVolumeNameTable : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextVolumeNameTable, NamesTheNextVolume) {
  const NextCase &c = GetParam();
  char name[kNameBufferSize];
  // The name is copied into a writable buffer because NextVolumeName rewrites it in place.
  snprintf(name, sizeof(name), "%s", c.name);
  EXPECT_TRUE(NextVolumeName(name, sizeof(name), c.oldNumbering)) << c.name;
  EXPECT_STREQ(name, c.next) << c.name;
}

// An extension not yet of the form letter plus two digits becomes .z00; counting carries from the
// digits into the first character, so "a99" gives "b00" and "999" gives "A00"; a one-character
// extension such as ".x" gets "00" appended, and a dot in the folder part is ignored.
INSTANTIATE_TEST_SUITE_P(
    OldNumbering, NextVolumeNameTable,
    ::testing::ValuesIn(std::vector<NextCase>{
        {"setup.exe", true, "setup.z00"},
        {"setup", true, "setup.z00"},
        {"setup.z00", true, "setup.z01"},
        {"setup.z09", true, "setup.z10"},
        {"setup.zox", true, "setup.z00"},
        {"setup.SFX", true, "setup.z00"},
        {"setup.", true, "setup.z00"},
        {"a.a99", true, "a.b00"},
        {"a.999", true, "a.A00"},
        {"a.x", true, "a.x00"},
        {"dir.v1\\setup", true, "dir.v1\\setup.z00"},
    }));

// The counter GetVolNumPart finds is raised by one and may grow a digit (part99 to part100),
// leading zeros keep the width (part09 to part10), and the extension always becomes .zox.
INSTANTIATE_TEST_SUITE_P(
    NewNumbering, NextVolumeNameTable,
    ::testing::ValuesIn(std::vector<NextCase>{
        {"setup.part1.exe", false, "setup.part2.zox"},
        {"setup.part09.zox", false, "setup.part10.zox"},
        {"setup.part9.zox", false, "setup.part10.zox"},
        {"setup.part99.zox", false, "setup.part100.zox"},
        {"9.zox", false, "10.zox"},
        {"a.1b2.zox", false, "a.2b2.zox"},
        {"disk1_part2.zox", false, "disk1_part3.zox"},
        // No digit anywhere: the first character counts up.
        {"setup.exe", false, "tetup.zox"},
    }));

// The size argument counts the terminator: "setup10.zox" is 11 characters and needs 12, while
// "setup9.zox" fits in 11; on refusal the name stays unchanged.
TEST(NextVolumeName, NoRoomLeavesTheNameAlone) {
  char name[16] = "setup9.exe";
  EXPECT_FALSE(NextVolumeName(name, 11, false)) << "setup10.zox needs 12 bytes";
  EXPECT_STREQ(name, "setup9.exe");
  EXPECT_TRUE(NextVolumeName(name, 12, false));
  EXPECT_STREQ(name, "setup10.zox");
  char exact[16] = "setup8.exe";
  EXPECT_TRUE(NextVolumeName(exact, 11, false));
  EXPECT_STREQ(exact, "setup9.zox");
  char bare[9] = "setup";
  EXPECT_FALSE(NextVolumeName(bare, sizeof(bare), true)) << "setup.z00 needs 10 bytes";
  EXPECT_STREQ(bare, "setup");
}

// With no digit the first byte counts up, and a first byte already at 0xFF cannot, so the call
// fails and leaves the name alone.
TEST(NextVolumeName, CountThatWouldWrapFails) {
  char name[16] = "\xff.zox";
  EXPECT_FALSE(NextVolumeName(name, sizeof(name), false));
  EXPECT_STREQ(name, "\xff.zox");
}

// The 1023-character name would become 1024 characters with part10, which is refused despite the
// larger buffer, while turning part9 into part8 at index 1018 lets the next name, with part9, stay
// at 1023.
TEST(NextVolumeName, LongestNamesStayWithinTheBuffer) {
  std::string base(1013, 'v');
  char name[kNameBufferSize + 16];
  snprintf(name, sizeof(name), "%s.part9.zox", base.c_str());
  ASSERT_EQ(strlen(name), 1023u);
  EXPECT_FALSE(NextVolumeName(name, sizeof(name), false))
      << "a next name of 1024 characters is refused even in a larger buffer";
  name[1013 + 5] = '8';
  EXPECT_TRUE(NextVolumeName(name, sizeof(name), false));
}

}  // namespace
