// Standard filters: each native transform against the same transform written as a
// program and run by the interpreter, on the same memory and registers, over a table
// of block sizes and parameters (the limits of each transform among them); and the
// edge cases whose exact bytes the text fixes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "unpack/filter_vm.h"
#include "unpack/standard_filters.h"
#include "vm_assembler.h"
#include "vm_programs.h"

namespace {

// A deterministic byte source for block contents.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state(seed) {}
  // Advances a 32-bit linear congruential state that wraps mod 2^32 and returns its upper 24 bits,
  // because the low bits of such a generator repeat with short periods. The same seed always gives
  // the same sequence, so the two machines of one test see identical bytes.
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }

 private:
  uint32_t state;
};

enum class Content { Random, X86Code, Ia64Code, Image, Text };

// Starts from pseudo-random bytes, then overlays a pattern that sends the chosen transform down
// its less common paths. Equal arguments always give an equal block.
std::vector<uint8_t> MakeBlock(Content content, uint32_t length, uint32_t seed) {
  Lcg rng(seed);
  std::vector<uint8_t> block(length);
  for (uint32_t i = 0; i < length; i++) block[i] = static_cast<uint8_t>(rng.Next());
  switch (content) {
    case Content::X86Code:
      // Calls and jumps with operands of every class: small absolute targets, negative
      // ones that do or do not reach back inside the file, and large ones.
      for (uint32_t i = 0; i + 5 <= length; i += 3 + rng.Next() % 9) {
        // Opcodes are 3 to 11 bytes apart, so a step under 5 can put a later opcode inside an
        // earlier operand. The condition i + 5 <= length keeps each opcode and its 4-byte operand
        // inside the block.
        block[i] = (rng.Next() & 1) ? 0xE8 : 0xE9;
        static const uint32_t kOperands[] = {0x10, 0x123456, 0xFFFFFF, 0x1000000, 0xFFFFFFF0, 0xFF000000, 0x7FFFFFFF};
        // Adding 0..255 can wrap: 0xFFFFFFF0 + 0xFF becomes 0xEF, a small positive operand.
        uint32_t a = kOperands[rng.Next() % 7] + (rng.Next() & 0xFF);
        memcpy(&block[i + 1], &a, 4);
      }
      break;
    case Content::Ia64Code:
      // Templates of the branch kinds, and opcode fields of 5 in half of the slots.
      for (uint32_t p = 0; p + 16 <= length; p += 16) {
        // Keeps the top three bits of the bundle's first byte and puts 0x10 to 0x1F in the low
        // five.
        block[p] = static_cast<uint8_t>((block[p] & 0xE0) | (0x10 + rng.Next() % 16));
        for (uint32_t slot = 0; slot < 3; slot++) {
          if (rng.Next() & 1) continue;
          // This is the bit position of a 4-bit field in the slot, which is then set to 5. For
          // slot 1 the position is 83, which is byte 10 of the bundle with shift 3.
          uint32_t bit = slot * 41 + 5 + 37;
          uint32_t word;
          memcpy(&word, &block[p + bit / 8], 4);
          word = (word & ~(15u << (bit % 8))) | (5u << (bit % 8));
          memcpy(&block[p + bit / 8], &word, 4);
        }
      }
      break;
    case Content::Image:
      // Values 0..6 keep neighbouring bytes close, as in a smooth image.
      for (uint32_t i = 0; i < length; i++) block[i] = static_cast<uint8_t>(rng.Next() % 7);
      break;
    case Content::Text:
      for (uint32_t i = 0; i < length; i++) {
        // Two of the nine characters are byte 2, so about two picks in nine give that escape byte.
        static const char kAlphabet[] = "abcXYZ \x02\x02";
        block[i] = static_cast<uint8_t>(kAlphabet[rng.Next() % 9]);
      }
      break;
    case Content::Random:
      break;
  }
  return block;
}

// The machine as ExecuteFilter leaves it before a run: memory holding leftovers of
// earlier runs, the block at 0, the registers and the fixed part of the global area.
struct MachineSetup {
  // This is the filter kind passed to RunStandardFilter, and it also picks the interpreted program
  // and seeds the generated block.
  uint32_t kind;
  Content content;
  uint32_t length;
  // These are the start values of registers r0, r1 and r6, which the table uses as each
  // transform's parameters.
  uint32_t r0, r1, r6;
  std::vector<uint8_t> block;  // overrides the generated block when not empty
};

// Builds the same starting machine for both runs, so any difference afterwards comes from the runs
// alone. It puts fixed noise (seed 77) over all memory and 4 bytes past its end, then loads the
// block, the registers and the global area.
void Load(FilterVm &vm, const MachineSetup &s) {
  Lcg noise(77);
  for (uint32_t i = 0; i < kVmMemorySize + 4; i++) vm.mem[i] = static_cast<uint8_t>(noise.Next());
  // Generated blocks are seeded by kind and length, so each table row gets its own contents, and
  // the same contents on every run.
  std::vector<uint8_t> block = s.block.empty() ? MakeBlock(s.content, s.length, s.kind * 31 + s.length) : s.block;
  // The copy is clamped to the memory size, so a block that size or larger is cut there.
  uint32_t copy = block.size() < kVmMemorySize ? static_cast<uint32_t>(block.size()) : kVmMemorySize;
  if (copy > 0) memcpy(vm.mem, block.data(), copy);
  // r2 and r5 start at 0, r3 points at the global area and r4 holds the block length.
  uint32_t init[7] = {s.r0, s.r1, 0, kVmGlobalAddress, s.length, 0, s.r6};
  for (int i = 0; i < 7; i++) vm.r[i] = init[i];
  vm.r[7] = kVmMemorySize;
  vm.flags = 0;
  // The fixed global area is zeroed first, then copies of r0..r6 go at its start and the length
  // goes at its block-length slot. The copies must come after the zeroing or it would erase them.
  memset(vm.mem + kVmGlobalAddress, 0, kVmFixedGlobalSize);
  memcpy(vm.mem + kVmGlobalAddress, init, sizeof(init));
  memcpy(vm.mem + kVmGlobalAddress + kVmGlobalBlockLength, &s.length, 4);
}

// Reads the 4 bytes at the given offset of the global area in host byte order.
uint32_t GlobalWord(const FilterVm &vm, uint32_t offset) {
  uint32_t v;
  memcpy(&v, vm.mem + kVmGlobalAddress + offset, 4);
  return v;
}

struct TransformCase {
  const char *name;
  MachineSetup setup;
};

// The rows cover ordinary sizes and the limits: an x86 block one byte too short for an operand,
// one at kMaxCodeFilterBlock, a 21-byte IA-64 block, channel counts of zero or larger than the
// block, and an empty text block. A non-empty last field replaces the generated block.
const TransformCase kTransforms[] = {
    {"X86CallsAtOffset100", {X86Call, Content::X86Code, 40000, 0, 0, 100, {}}},
    {"X86CallsNearFileStart", {X86Call, Content::X86Code, 3000, 0, 0, 0, {}}},
    {"X86CallsFiveBytes", {X86Call, Content::X86Code, 5, 0, 0, 7, {}}},
    {"X86CallsFourBytesUntouched", {X86Call, Content::X86Code, 4, 0, 0, 0, {0xE8, 1, 2, 3}}},
    {"X86CallsTooLongUntouched", {X86Call, Content::X86Code, kMaxCodeFilterBlock, 0, 0, 0, {}}},
    {"X86CallsAndJumps", {X86CallJump, Content::X86Code, 33000, 0, 0, 0x12345, {}}},
    {"X86CallsAndJumpsHighOffset", {X86CallJump, Content::X86Code, 2000, 0, 0, 0xFFFFF000, {}}},
    {"Ia64AtOffset37", {Ia64Branch, Content::Ia64Code, 19200, 0, 0, 37, {}}},
    {"Ia64LastBundleWithin21Bytes", {Ia64Branch, Content::Ia64Code, 53, 0, 0, 0x100, {}}},
    {"Ia64TooShort", {Ia64Branch, Content::Ia64Code, 21, 0, 0, 0, {}}},
    {"DeltaOneChannel", {DeltaChannels, Content::Random, 5000, 1, 0, 0, {}}},
    {"DeltaEightChannels", {DeltaChannels, Content::Random, 24004, 8, 0, 0, {}}},
    {"DeltaUnevenChannels", {DeltaChannels, Content::Random, 1001, 3, 0, 0, {}}},
    {"DeltaMoreChannelsThanBytes", {DeltaChannels, Content::Random, 10, 0xFFFFFFFF, 0, 0, {}}},
    {"DeltaNoChannels", {DeltaChannels, Content::Random, 100, 0, 0, 0, {}}},
    {"RgbImage", {RgbImage, Content::Image, 96 * 3 * 20, 96 * 3, 2, 0, {}}},
    {"RgbRedFirst", {RgbImage, Content::Image, 30 * 3 * 10, 30 * 3, 0, 0, {}}},
    {"RgbRowNotWholePixels", {RgbImage, Content::Image, 1000, 100, 1, 0, {}}},
    {"RgbOnePixelRows", {RgbImage, Content::Image, 300, 3, 1, 0, {}}},
    {"RgbWidthBelowOnePixel", {RgbImage, Content::Image, 600, 1, 1, 0, {}}},
    {"RgbRedPositionOutside", {RgbImage, Content::Image, 600, 30, 7, 0, {}}},
    {"RgbTwoBytes", {RgbImage, Content::Image, 2, 6, 0, 0, {}}},
    {"AudioOneChannel", {AudioPredict, Content::Random, 3000, 1, 0, 0, {}}},
    {"AudioTwoChannels", {AudioPredict, Content::Image, 4000, 2, 0, 0, {}}},
    {"AudioFourChannels", {AudioPredict, Content::Random, 2003, 4, 0, 0, {}}},
    {"AudioMoreChannelsThanBytes", {AudioPredict, Content::Random, 40, 1000, 0, 0, {}}},
    {"UpperCaseText", {UpperCase, Content::Text, 20000, 0, 0, 0, {}}},
    {"UpperCaseEndsWithEscape", {UpperCase, Content::Text, 4, 0, 0, 0, {'a', 2, 'A' + 32, 2}}},
    {"UpperCaseEmpty", {UpperCase, Content::Text, 0, 0, 0, 0, {}}},
};

class NativeTransform : public ::testing::TestWithParam<TransformCase> {};

// Runs the native transform on one machine and the assembled program for the same kind through the
// interpreter on another, both loaded alike. It then requires equal block length and result
// address in the global area and equal bytes everywhere below that area.
TEST_P(NativeTransform, MatchesTheInterpretedProgram) {
  const MachineSetup &s = GetParam().setup;
  FilterVm native;
  ASSERT_TRUE(native.AllocateMemory());
  Load(native, s);
  RunStandardFilter(s.kind, native.mem, native.r);

  FilterVm interpreted;
  ASSERT_TRUE(interpreted.AllocateMemory());
  Load(interpreted, s);
  VmBytes text = AssembleVm(vm_programs::ForKind(s.kind));
  FilterProgram program;
  ASSERT_TRUE(interpreted.PrepareProgram(text.data(), static_cast<uint32>(text.size()), &program));
  // A command count of 0 or 1 is taken as a sign that the program text failed to parse.
  ASSERT_GT(program.commands.size, 1u) << "the program text did not parse";
  ASSERT_TRUE(interpreted.RunCommands(program.commands.buffer, static_cast<uint32>(program.commands.size)));

  EXPECT_EQ(GlobalWord(native, kVmGlobalBlockLength), GlobalWord(interpreted, kVmGlobalBlockLength));
  EXPECT_EQ(GlobalWord(native, kVmGlobalResultAddress), GlobalWord(interpreted, kVmGlobalResultAddress));
  // Scans for the first differing byte, so a failure names an address instead of only saying that
  // the memories differ.
  size_t first = 0;
  while (first < kVmGlobalAddress && native.mem[first] == interpreted.mem[first]) first++;
  EXPECT_EQ(first, kVmGlobalAddress) << "first difference at address " << first;
}

// Each row's name becomes its test name, so the names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, NativeTransform, ::testing::ValuesIn(kTransforms),
                         [](const ::testing::TestParamInfo<TransformCase> &info) { return info.param.name; });

// Exact bytes the text fixes for the x86 transform at operand position 10 (the E8 at
// 9): A = -5 reaches back inside the file and gains 2^24; A = -20 does not.
TEST(StandardX86, NegativeTargetsInsideTheFileGain2To24) {
  // Each case holds the operand written after E8 and the operand expected back.
  struct Case {
    int32_t operand;
    uint32_t want;
  } cases[] = {{-5, 0x1000000u - 5}, {-20, static_cast<uint32_t>(-20)}, {100, 90}, {0x1000000, 0x1000000}};
  for (const Case &c : cases) {
    FilterVm vm;
    ASSERT_TRUE(vm.AllocateMemory());
    vm.mem[9] = 0xE8;
    memcpy(vm.mem + 10, &c.operand, 4);
    uint32 r[8] = {0, 0, 0, 0, 20, 0, 0, 0};
    RunStandardFilter(X86Call, vm.mem, r);
    uint32_t got;
    memcpy(&got, vm.mem + 10, 4);
    EXPECT_EQ(got, c.want) << c.operand;
  }
}

TEST(StandardUpperCase, EscapesGiveCapitalsAndTwo) {
  FilterVm vm;
  ASSERT_TRUE(vm.AllocateMemory());
  // 'x' stays, 2 then 'a' gives 'A', 2 then 2 gives a single 2, and 'y' stays. Six input bytes
  // give four output bytes, written right after the block at address 6.
  const uint8_t block[] = {'x', 2, 'a', 2, 2, 'y'};
  memcpy(vm.mem, block, sizeof(block));
  uint32 r[8] = {0, 0, 0, 0, sizeof(block), 0, 0, 0};
  RunStandardFilter(UpperCase, vm.mem, r);
  EXPECT_EQ(GlobalWord(vm, kVmGlobalBlockLength), 4u);
  EXPECT_EQ(GlobalWord(vm, kVmGlobalResultAddress), sizeof(block));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(vm.mem + sizeof(block)), 4), std::string("xA\x02y"));
}

// The channel delta's source holds all bytes of channel 0 first.
TEST(StandardDelta, SourceIsChannelAfterChannel) {
  FilterVm vm;
  ASSERT_TRUE(vm.AllocateMemory());
  const uint8_t block[] = {0xFF, 0xFF, 0xFF, 0x01, 0x01, 0x01};  // channel 0: -(-1) steps
  memcpy(vm.mem, block, sizeof(block));
  // r0 = 2 channels over 6 bytes. Channel 0 decodes as 0 - 0xFF = 1, then 2, 3, and channel 1 as 0
  // - 1 = 0xFF, then 0xFE, 0xFD. The output interleaves the two after the block.
  uint32 r[8] = {2, 0, 0, 0, sizeof(block), 0, 0, 0};
  RunStandardFilter(DeltaChannels, vm.mem, r);
  const uint8_t want[] = {1, 0xFF, 2, 0xFE, 3, 0xFD};
  EXPECT_EQ(0, memcmp(vm.mem + sizeof(block), want, sizeof(want)));
}

// Kinds 0 and 8 lie outside the known set, so the block byte and the result address must stay as
// they were.
TEST(StandardFilterKind, UnknownKindDoesNothing) {
  FilterVm vm;
  ASSERT_TRUE(vm.AllocateMemory());
  vm.mem[0] = 0xE8;
  uint32 r[8] = {1, 0, 0, 0, 100, 0, 0, 0};
  RunStandardFilter(0, vm.mem, r);
  RunStandardFilter(8, vm.mem, r);
  EXPECT_EQ(vm.mem[0], 0xE8);
  EXPECT_EQ(GlobalWord(vm, kVmGlobalResultAddress), 0u);
}

}  // namespace
