// Array growth (the capacity rule, and a refused growth that leaves the array as it
// was) and StringList's pairing of strings with their optional wide forms.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/array.h"
#include "platform/memory.h"
#include "platform/string_list.h"

namespace {

// Each growth gives old + old/4 + 32 elements: from 0 to 32, then 32 + 8 + 32 = 72, 72 + 18 + 32 =
// 122 and 122 + 30 + 32 = 184, the last reached by push 123.
TEST(ArrayGrowth, BytePushesGrow32Then72Then122) {
  Array<byte> array;
  std::vector<size_t> capacities;
  for (int i = 0; i < 123; i++) {
    size_t before = array.allocated;
    ASSERT_TRUE(array.Push(static_cast<byte>(i)));
    // Recording only changes of allocated lists each capacity once.
    if (array.allocated != before) capacities.push_back(array.allocated);
  }
  EXPECT_EQ(capacities, (std::vector<size_t>{32, 72, 122, 184}));
  // Checks after all reallocations that earlier elements were carried along.
  for (int i = 0; i < 123; i++) ASSERT_EQ(array[i], static_cast<byte>(i)) << "kept across growth";
  EXPECT_EQ(array.size, 123u);
}

// request is the element count passed to Add on an empty array, allocated the capacity it must
// then have.
struct FirstAddCase {
  size_t request;
  size_t allocated;
};

class ArrayFirstAdd : public ::testing::TestWithParam<FirstAddCase> {};

// A first Add of n elements takes max(n, 32), except n = 0, which allocates nothing and leaves
// buffer null.
TEST_P(ArrayFirstAdd, AllocatesAtLeast32OrExactlyTheRequest) {
  Array<uint32> array;
  ASSERT_TRUE(array.Add(GetParam().request));
  EXPECT_EQ(array.size, GetParam().request);
  EXPECT_EQ(array.allocated, GetParam().allocated);
  EXPECT_EQ(array.buffer == nullptr, GetParam().allocated == 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, ArrayFirstAdd,
                         ::testing::Values(FirstAddCase{0, 0}, FirstAddCase{1, 32},
                                           FirstAddCase{32, 32}, FirstAddCase{33, 33},
                                           FirstAddCase{5000, 5000}));

// When old + old/4 + 32 falls short of the new size, the new size is taken: 32 + 100 = 132 beats
// 72; then 133 is below 132 + 33 + 32 = 197, so 197 is used.
TEST(ArrayGrowth, LargeRequestOnAFullArrayTakesTheNewSize) {
  Array<wchar> array;
  ASSERT_TRUE(array.Add(32));
  ASSERT_TRUE(array.Add(100));  // 32 + 8 + 32 = 72 is below the new size 132
  EXPECT_EQ(array.allocated, 132u);
  ASSERT_TRUE(array.Add(1));  // 132 + 33 + 32
  EXPECT_EQ(array.allocated, 197u);
}

// After Reset the array is as if new, so the next Push grows from 0 to 32 again.
TEST(ArrayReset, FreesAndZeroesAllFields) {
  Array<byte> array;
  ASSERT_TRUE(array.Add(10));
  array.Reset();
  EXPECT_EQ(array.buffer, nullptr);
  EXPECT_EQ(array.size, 0u);
  EXPECT_EQ(array.allocated, 0u);
  ASSERT_TRUE(array.Push(7));  // usable again
  EXPECT_EQ(array.allocated, 32u);
}

// A refused growth is reported, not fatal here: the array keeps its size, capacity
// and contents, and stays usable. What it means for the run is the caller's
// decision.
struct RefusedGrowthCase {
  // name becomes each test's name suffix through the lambda at the end of the instantiation.
  const char *name;
  size_t request;
};

class ArrayRefusedGrowth : public ::testing::TestWithParam<RefusedGrowthCase> {};

TEST_P(ArrayRefusedGrowth, LeavesTheArrayAsItWas) {
  Array<uint32> array;
  ASSERT_TRUE(array.Push(41));
  // The buffer pointer is saved to show that a refused Add neither moves nor frees the block.
  uint32 *buffer = array.buffer;
  EXPECT_FALSE(array.Add(GetParam().request));
  EXPECT_EQ(array.size, 1u);
  EXPECT_EQ(array.allocated, 32u);
  EXPECT_EQ(array.buffer, buffer);
  EXPECT_EQ(array[0], 41u);
  ASSERT_TRUE(array.Push(42));
  EXPECT_EQ(array[1], 42u);
}

// Each request fails at a different step with one uint32 already stored: PTRDIFF_MAX / 4 + 1
// elements need more than PTRDIFF_MAX bytes, SIZE_MAX / 2 elements times 4 bytes wraps size_t, and
// 1 + SIZE_MAX wraps the element count itself.
INSTANTIATE_TEST_SUITE_P(
    Requests, ArrayRefusedGrowth,
    ::testing::Values(RefusedGrowthCase{"HeapRefuses", static_cast<size_t>(PTRDIFF_MAX) / 4 + 1},
                      RefusedGrowthCase{"ByteCountOverflows", static_cast<size_t>(-1) / 2},
                      RefusedGrowthCase{"SizeOverflows", static_cast<size_t>(-1)}),
    [](const ::testing::TestParamInfo<RefusedGrowthCase> &info) { return info.param.name; });

// Realloc on null acts as Alloc, keeps the first bytes when growing and returns a block for size
// 0; requests above PTRDIFF_MAX give nullptr, and a refused Realloc leaves the old block to be
// freed.
TEST(Memory, ReallocKeepsContentsAndZeroSizeGivesABlock) {
  byte *block = static_cast<byte *>(Realloc(nullptr, 4));
  ASSERT_NE(block, nullptr);
  memcpy(block, "abcd", 4);
  block = static_cast<byte *>(Realloc(block, 1 << 20));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(memcmp(block, "abcd", 4), 0);
  byte *zero = static_cast<byte *>(Realloc(block, 0));
  EXPECT_NE(zero, nullptr) << "a zero-size block is still a block, not a failure";
  Free(zero);
  Free(nullptr);
  void *refused = Alloc(static_cast<size_t>(PTRDIFF_MAX) + 1);
  EXPECT_EQ(refused, nullptr);
  void *p = Alloc(8);
  EXPECT_EQ(Realloc(p, static_cast<size_t>(-1)), nullptr);
  Free(p) ;  // still valid after a refused Realloc
}

// Maps a null wide form to "<null>" so EXPECT_EQ tells an absent form apart from an empty one.
std::u16string Wide(const wchar *s) { return s == nullptr ? u"<null>" : std::u16string(s); }

// An empty wide form is stored as none, so "c" reads back with null, not an empty string.
TEST(StringList, WideFormsPairWithTheirStringsOnly) {
  StringList list;
  ASSERT_TRUE(list.AddString("a"));
  ASSERT_TRUE(list.AddString("b", u"B\u00E9"));
  ASSERT_TRUE(list.AddString("c", u""));
  ASSERT_TRUE(list.AddString("d", u"D"));
  EXPECT_EQ(list.count, 4u);
  // data holds each narrow string with its terminator, 4 × 2 = 8 bytes, and widePos one entry for
  // each of the two wide forms kept.
  EXPECT_EQ(list.data.size, 8u);
  EXPECT_EQ(list.widePos.size, 2u) << "an empty wide form counts as none";

  char *str;
  wchar *strW;
  ASSERT_TRUE(list.GetString(&str, &strW));
  EXPECT_STREQ(str, "a");
  EXPECT_EQ(Wide(strW), u"<null>");
  ASSERT_TRUE(list.GetString(&str, &strW));
  EXPECT_STREQ(str, "b");
  EXPECT_EQ(Wide(strW), u"B\u00E9");
  ASSERT_TRUE(list.GetString(&str, &strW));
  EXPECT_STREQ(str, "c");
  EXPECT_EQ(Wide(strW), u"<null>");
  ASSERT_TRUE(list.GetString(&str, &strW));
  EXPECT_STREQ(str, "d");
  EXPECT_EQ(Wide(strW), u"D");
  // Once the list is exhausted GetString returns false and sets str to null.
  EXPECT_FALSE(list.GetString(&str, &strW));
  EXPECT_EQ(str, nullptr);
}

// Reading without the wide forms must still step over them, or the next string
// would be paired with the wrong one.
TEST(StringList, SkippingWideFormsKeepsThePairing) {
  StringList list;
  ASSERT_TRUE(list.AddString("a", u"A"));
  ASSERT_TRUE(list.AddString("b"));
  ASSERT_TRUE(list.AddString("c", u"C"));
  EXPECT_STREQ(list.GetString(), "a");
  char *str;
  wchar *strW;
  ASSERT_TRUE(list.GetString(&str, nullptr));
  EXPECT_STREQ(str, "b");
  ASSERT_TRUE(list.GetString(&str, &strW));
  EXPECT_STREQ(str, "c");
  EXPECT_EQ(Wide(strW), u"C");
  EXPECT_EQ(list.GetString(), nullptr);

  // Rewind restarts the narrow and wide readings together, so the first string pairs with "A"
  // again.
  list.Rewind();
  ASSERT_TRUE(list.GetString(&str, &strW));
  EXPECT_EQ(Wide(strW), u"A") << "Rewind starts the wide forms again too";
}

// The size applies to both buffers in characters, so both forms are cut to 3 and terminated; a
// missing wide form yields an empty wide string.
TEST(StringList, GetStringCopyCutsAndTerminates) {
  StringList list;
  ASSERT_TRUE(list.AddString("abcdef", u"ABCDEF"));
  ASSERT_TRUE(list.AddString("g"));
  char narrow[4];
  wchar wide[4];
  EXPECT_FALSE(list.GetStringCopy(nullptr, wide, 4)) << "a null buffer is refused";
  ASSERT_TRUE(list.GetStringCopy(narrow, wide, sizeof(narrow)));
  EXPECT_STREQ(narrow, "abc");
  EXPECT_EQ(Wide(wide), u"ABC");
  ASSERT_TRUE(list.GetStringCopy(narrow, wide, sizeof(narrow)));
  EXPECT_STREQ(narrow, "g");
  EXPECT_EQ(Wide(wide), u"") << "no wide form gives an empty one";
  EXPECT_FALSE(list.GetStringCopy(narrow, wide, sizeof(narrow)));
}

// A wide form on every third string, i = 0, 3, ..., 999, gives 334 entries; reading back checks
// that each pairing holds across many buffer growths.
TEST(StringList, ManyStringsStayInThreeBuffers) {
  StringList list;
  for (int i = 0; i < 1000; i++) {
    std::string s = "mask" + std::to_string(i);
    std::u16string w = u"w" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    ASSERT_TRUE(list.AddString(s.c_str(), i % 3 == 0 ? reinterpret_cast<const wchar *>(w.c_str()) : nullptr));
  }
  EXPECT_EQ(list.widePos.size, 334u);
  for (int i = 0; i < 1000; i++) {
    char *str;
    wchar *strW;
    ASSERT_TRUE(list.GetString(&str, &strW));
    ASSERT_EQ(std::string(str), "mask" + std::to_string(i));
    ASSERT_EQ(strW != nullptr, i % 3 == 0) << i;
    if (strW != nullptr) {
      ASSERT_EQ(strW[1], u'0' + i % 10);
    }
  }
  // Reset frees the buffers and clears the count, so GetString returns null afterwards.
  list.Reset();
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.data.buffer, nullptr);
  EXPECT_EQ(list.GetString(), nullptr);
}

}  // namespace
