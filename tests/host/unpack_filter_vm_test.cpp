// The filter machine: instructions with their flags in word and byte mode, jumps,
// the stack, the step budget, memory at the end of the address space, writable
// immediates, and the preparation of program texts (check byte, static data, the
// jump encodings, texts that end inside an instruction).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "unpack/filter_vm.h"
#include "vm_assembler.h"

namespace {

// Wraps one FilterVm with its memory allocated and r7 set to kVmMemorySize, together with the
// program the last Prepare built; each test makes its own Machine, so registers, flags and memory
// start fresh.
class Machine {
 public:
  // AllocateMemory must succeed before any run touches mem. r7 starts at the top, so the first
  // push lands in the highest word, kVmMemorySize - 4, which the pusha test reads back.
  Machine() {
    EXPECT_TRUE(vm.AllocateMemory());
    vm.r[7] = kVmMemorySize;
  }
  // Run() without an argument executes whatever this left in program, so Prepare must come first;
  // a failed preparation is reported but not fatal.
  void Prepare(const VmBytes &text) {
    EXPECT_TRUE(vm.PrepareProgram(text.data(), static_cast<uint32>(text.size()), &program));
  }
  // Gives false when the step budget runs out. The same prepared commands can run again, and the
  // immediate-store test depends on that.
  bool Run() {
    return vm.RunCommands(program.commands.buffer, static_cast<uint32>(program.commands.size));
  }
  bool Run(const std::string &source) {
    Prepare(AssembleVm(source));
    return Run();
  }
  // memcpy reads the four bytes without an aligned load; address + 4 must stay inside mem, which
  // reaches at least a few bytes past kVmMemorySize.
  uint32 Word(uint32 address) const {
    uint32 v;
    memcpy(&v, vm.mem + address, 4);
    return v;
  }

  FilterVm vm;
  FilterProgram program;
};

// One instruction run from r0, r1 and flagsBefore. All three results are compared whole, so a
// stray flag bit fails the case. The name becomes the test's name and must be a unique identifier.
struct InstructionCase {
  const char *name;
  const char *source;
  uint32 r0, r1, flagsBefore;
  uint32 wantR0, wantR1, wantFlags;
};

// Short aliases keep each row of the table on one line.
constexpr uint32 CF = FlagCarry, ZF = FlagZero, SF = FlagSign;

// Flags come from the 32-bit result in byte mode too; a byte-mode store changes only
// the low byte of a register.
const InstructionCase kInstructions[] = {
    {"MovByteKeepsHighBits", "mov.b r0, r1", 0xAABBCCDD, 0x1122, 0, 0xAABBCC22, 0x1122, 0},
    {"MovKeepsFlags", "mov r0, r1", 1, 2, CF | SF, 2, 2, CF | SF},
    {"AddWrapsToZero", "add r0, r1", 0xFFFFFFFF, 1, 0, 0, 1, ZF},
    {"AddCarryAndSign", "add r0, r1", 0xFFFFFFFF, 0x80000001, 0, 0x80000000, 0x80000001, CF | SF},
    {"AddByteFFPlusOneIsNotZero", "add.b r0, r1", 0xAABBCCFF, 1, 0, 0xAABBCC00, 1, 0},
    {"CmpBelow", "cmp r0, r1", 1, 2, 0, 1, 2, CF | SF},
    {"CmpEqualIsZeroAlone", "cmp r0, r1", 7, 7, CF, 7, 7, ZF},
    {"CmpAbove", "cmp r0, r1", 5, 3, ZF, 5, 3, 0},
    {"SubByteBorrow", "sub.b r0, r1", 0x100, 1, 0, 0x1FF, 1, CF | SF},
    {"SubToSign", "sub r0, r1", 0x80000000, 1, 0, 0x7FFFFFFF, 1, 0},
    {"IncWrapsClearsCarry", "inc r0", 0xFFFFFFFF, 0, CF, 0, 0, ZF},
    {"IncByteOfFF", "inc.b r0", 0x12FF, 0, 0, 0x1200, 0, 0},
    {"DecToMinusOne", "dec r0", 0, 0, 0, 0xFFFFFFFF, 0, SF},
    {"DecByteOfZero", "dec.b r0", 0x100, 0, 0, 0x1FF, 0, SF},
    {"XorSelf", "xor r0, r0", 5, 0, CF, 0, 0, ZF},
    {"AndSign", "and r0, r1", 0xF0F0F0F0, 0x8000000F, 0, 0x80000000, 0x8000000F, SF},
    {"OrByte", "or.b r0, r1", 0x1201, 0x80, 0, 0x1281, 0x80, 0},
    {"TestKeepsOperand", "test r0, r1", 0xF0, 0x0F, 0, 0xF0, 0x0F, ZF},
    {"NotKeepsFlags", "not r0", 0, 0, CF, 0xFFFFFFFF, 0, CF},
    {"NotByte", "not.b r0", 0x1234, 0, 0, 0x12CB, 0, 0},
    {"ShlByZeroCarriesBit0", "shl r0, r1", 1, 0, 0, 1, 0, CF},
    {"ShlCarryOut", "shl r0, r1", 0x80000001, 1, 0, 2, 1, CF},
    {"ShlCountModulo32", "shl r0, r1", 1, 33, 0, 2, 33, 0},
    {"ShlByteKeepsHighResultBits", "shl.b r0, r1", 0x80, 1, 0, 0x00, 1, 0},
    {"ShrCarry", "shr r0, r1", 3, 1, 0, 1, 1, CF},
    {"ShrToZero", "shr r0, r1", 1, 1, 0, 0, 1, ZF | CF},
    {"SarSign", "sar r0, r1", 0x80000000, 4, 0, 0xF8000000, 4, SF},
    {"SarByteIsUnsigned", "sar.b r0, r1", 0xAA80, 4, 0, 0xAA08, 4, 0},
    {"NegZero", "neg r0", 0, 0, CF, 0, 0, ZF},
    {"NegOne", "neg r0", 1, 0, 0, 0xFFFFFFFF, 0, CF | SF},
    {"NegByte", "neg.b r0", 0x1201, 0, 0, 0x12FF, 0, CF | SF},
    {"Movzx", "movzx r0, r1", 0xFFFFFFFF, 0x1280, 0, 0x80, 0x1280, 0},
    {"Movsx", "movsx r0, r1", 0, 0x1280, 0, 0xFFFFFF80, 0x1280, 0},
    {"Xchg", "xchg r0, r1", 1, 2, 0, 2, 1, 0},
    {"XchgByte", "xchg.b r0, r1", 0x1111, 0x2222, 0, 0x1122, 0x2211, 0},
    {"MulLowWordKeepsFlags", "mul r0, r1", 0x10000, 0x10001, ZF, 0x10000, 0x10001, ZF},
    {"MulByte", "mul.b r0, r1", 0x1210, 0x11, 0, 0x1210, 0x11, 0},
    {"Div", "div r0, r1", 100, 7, 0, 14, 7, 0},
    {"DivByZeroKeepsOperand", "div r0, r1", 100, 0, 0, 100, 0, 0},
    {"AdcCarryIn", "adc r0, r1", 5, 6, CF, 12, 6, 0},
    {"AdcWrapsWithCarry", "adc r0, r1", 0xFFFFFFFF, 0, CF, 0, 0, ZF},
    {"AdcEqualWithCarryIn", "adc r0, r1", 5, 0xFFFFFFFF, CF, 5, 0xFFFFFFFF, CF},
    {"AdcByteNoCarryOut", "adc.b r0, r1", 0xFF, 0xFF, CF, 0xFF, 0xFF, 0},
    {"SbbBorrowIn", "sbb r0, r1", 5, 5, CF, 0xFFFFFFFF, 5, CF | SF},
    {"SbbEqualWithCarryIn", "sbb r0, r1", 5, 0xFFFFFFFF, CF, 5, 0xFFFFFFFF, CF},
    {"SbbNoBorrow", "sbb r0, r1", 9, 4, 0, 5, 4, 0},
};

class Instruction : public ::testing::TestWithParam<InstructionCase> {};

// Traced case: "sub.b r0, r1" with 0x100 and 1 subtracts the low bytes 0 - 1. Only the low byte of
// r0 changes, giving 0x1FF, while the 32-bit result 0xFFFFFFFF sets SF and the borrow sets CF.
TEST_P(Instruction, ResultAndFlags) {
  const InstructionCase &c = GetParam();
  Machine m;
  m.vm.r[0] = c.r0;
  m.vm.r[1] = c.r1;
  m.vm.flags = c.flagsBefore;
  ASSERT_TRUE(m.Run(c.source));
  EXPECT_EQ(m.vm.r[0], c.wantR0);
  EXPECT_EQ(m.vm.r[1], c.wantR1);
  EXPECT_EQ(m.vm.flags, c.wantFlags);
}

INSTANTIATE_TEST_SUITE_P(Table, Instruction, ::testing::ValuesIn(kInstructions),
                         [](const ::testing::TestParamInfo<InstructionCase> &info) { return info.param.name; });

// A jump mnemonic, the flags set before it, and whether it must be taken.
struct JumpCase {
  const char *jump;
  uint32 flags;
  bool taken;
};

// The unsigned jumps ignore SF: jbe is taken on CF or ZF, ja on neither, jae whenever CF is clear.
const JumpCase kJumps[] = {
    {"jz", ZF, true},   {"jz", 0, false},        {"jnz", 0, true},   {"jnz", ZF, false},
    {"js", SF, true},   {"js", CF, false},       {"jns", CF, true},  {"jns", SF, false},
    {"jb", CF, true},   {"jb", ZF, false},       {"jbe", CF, true},  {"jbe", ZF, true},
    {"jbe", SF, false}, {"ja", SF, true},        {"ja", CF, false},  {"ja", ZF, false},
    {"jae", ZF, true},  {"jae", CF | SF, false},
};

class ConditionalJump : public ::testing::TestWithParam<JumpCase> {};

TEST_P(ConditionalJump, FollowsFlags) {
  const JumpCase &c = GetParam();
  Machine m;
  m.vm.flags = c.flags;
  // A taken jump skips to "yes" and leaves r0 = 2. Otherwise r0 = 1 and the ret on the empty stack
  // ends the run before "yes".
  ASSERT_TRUE(m.Run(std::string(c.jump) + " yes\n mov r0, 1\n ret\nyes: mov r0, 2\n"));
  EXPECT_EQ(m.vm.r[0], c.taken ? 2u : 1u) << c.jump << " with flags " << c.flags;
}

INSTANTIATE_TEST_SUITE_P(Table, ConditionalJump, ::testing::ValuesIn(kJumps));

// The call pushes a return index and the ret in sub pops it. sub sets 10 and the add after the
// call makes 11; a balanced call and ret leave r7 back at the top.
TEST(VmStack, CallReturnsToTheNextCommand) {
  Machine m;
  ASSERT_TRUE(m.Run("call sub\n add r0, 1\n ret\nsub: mov r0, 10\n ret\n"));
  EXPECT_EQ(m.vm.r[0], 11u);
  EXPECT_EQ(m.vm.r[7], kVmMemorySize);
}

// push r7 decrements r7 first and then stores the new value, kVmMemorySize - 4; the pop adds the 4
// back.
TEST(VmStack, PushOfR7StoresTheDecrementedValue) {
  Machine m;
  ASSERT_TRUE(m.Run("push r7\n pop r0\n"));
  EXPECT_EQ(m.vm.r[0], kVmMemorySize - 4);
  EXPECT_EQ(m.vm.r[7], kVmMemorySize);
}

// pop r7 loads 100 into r7 and then adds 4 to it, so r0 copies 104. The last mov puts the stack
// pointer back at a high address.
TEST(VmStack, PopIntoR7AddsFourToTheLoadedValue) {
  Machine m;
  ASSERT_TRUE(m.Run("push 100\n pop r7\n mov r0, r7\n mov r7, 0x40000\n"));
  EXPECT_EQ(m.vm.r[0], 104u);
}

// pusha stores eight words, r0 at the highest address down to r7 at kVmMemorySize - 32. The stored
// r7 is its value before pusha; popa restores r0..r6 and leaves r7 at the top.
TEST(VmStack, PopaRestoresWhatPushaSaved) {
  Machine m;
  for (uint32 i = 0; i < 7; i++) m.vm.r[i] = 0x1000 + i;
  ASSERT_TRUE(m.Run("pusha\n mov r0, 0\n mov r3, 0\n mov r6, 0\n popa\n"));
  for (uint32 i = 0; i < 7; i++) EXPECT_EQ(m.vm.r[i], 0x1000 + i) << "R" << i;
  EXPECT_EQ(m.vm.r[7], kVmMemorySize);
  EXPECT_EQ(m.Word(kVmMemorySize - 4), 0x1000u) << "R0 is stored highest";
  EXPECT_EQ(m.Word(kVmMemorySize - 32), kVmMemorySize) << "R7 lowest";
}

// With r0 = 0, "cmp r0, 1" borrows, giving CF | SF. "cmp r0, r0" then sets ZF alone, and popf
// brings back the pushed CF | SF.
TEST(VmStack, PopfRestoresPushedFlags) {
  Machine m;
  ASSERT_TRUE(m.Run("cmp r0, 1\n pushf\n cmp r0, r0\n popf\n"));
  EXPECT_EQ(m.vm.flags, CF | SF);
}

// From r7 = 2 the push goes below zero and wraps to 0x3FFFE. The word then spans two bytes behind
// the memory's end.
TEST(VmStack, PushBelowAddressZeroWrapsToTheTop) {
  Machine m;
  m.vm.r[7] = 2;
  m.vm.r[1] = 0xA1B2C3D4;
  ASSERT_TRUE(m.Run("push r1\n"));
  EXPECT_EQ(m.Word(0x3FFFE), 0xA1B2C3D4u);
}

// Runs that end: a return on an empty stack, a return or jump to an index past the
// program, a relative jump before command 0. None runs the command after it.
TEST(VmRun, EndsSuccessfullyWithoutRunningFurther) {
  // Each program would set r0 to 5 if the run went on: return targets 1000 and 0x10000 and
  // register target 1000 lie past the program.
  const char *programs[] = {
      "ret\n mov r0, 5\n",
      "push 1000\n ret\n mov r0, 5\n",
      "jmp 15\n mov r0, 5\n",  // 15 is one command back from command 0
      "mov r1, 1000\n jmp r1\n mov r0, 5\n",
      "call 0x10000\n mov r0, 5\n",
  };
  // A fresh Machine for each program, so r0 = 0 shows that the mov never ran.
  for (const char *source : programs) {
    Machine m;
    EXPECT_TRUE(m.Run(source)) << source;
    EXPECT_EQ(m.vm.r[0], 0u) << source;
  }
}

// A register holds a command index: target 3 is "inc r2", so "mov r0, 5" is skipped.
TEST(VmRun, JumpToARegisterTarget) {
  Machine m;
  ASSERT_TRUE(m.Run("mov r1, 3\n jmp r1\n mov r0, 5\n inc r2\n"));
  EXPECT_EQ(m.vm.r[0], 0u);
  EXPECT_EQ(m.vm.r[2], 1u);
}

// Every command costs a step, and a taken jump tests the budget after its own step:
// with 1,000 steps an increment-and-jump loop increments 500 times.
TEST(VmBudget, LoopRunsUntilTheBudgetIsGone) {
  // Trace: the loop costs two steps per pass, so 1,000 steps give 500 increments before the run
  // fails.
  Machine m;
  m.vm.stepBudget = 1000;
  EXPECT_FALSE(m.Run("loop: inc r0\n jmp loop\n"));
  EXPECT_EQ(m.vm.r[0], 500u);
}

// Each jump to itself spends a step, so the budget of 100 ends the run with false.
TEST(VmBudget, JumpToItselfFails) {
  Machine m;
  m.vm.stepBudget = 100;
  EXPECT_FALSE(m.Run("self: jmp self\n"));
}

// Four commands run on a budget of 2 because no jump is taken, and only taken jumps test the
// budget.
TEST(VmBudget, StraightCodeNeverTestsTheBudget) {
  Machine m;
  m.vm.stepBudget = 2;
  EXPECT_TRUE(m.Run("inc r0\n inc r0\n inc r0\n inc r0\n"));
  EXPECT_EQ(m.vm.r[0], 4u);
}

// The word stored at 0x3FFFF fills 0x3FFFF..0x40002, putting 0x44 at the last address and 0x11 at
// kVmMemorySize + 2. Address 0 stays untouched, and the load reads the same four bytes back.
TEST(VmMemory, WordAtTheLastAddressUsesTheBytesBehindMemory) {
  Machine m;
  m.vm.r[1] = 0x11223344;
  ASSERT_TRUE(m.Run("mov [0x3FFFF], r1\n mov r0, [0x3FFFF]\n"));
  EXPECT_EQ(m.vm.mem[0x3FFFF], 0x44);
  EXPECT_EQ(m.vm.mem[kVmMemorySize + 2], 0x11);
  EXPECT_EQ(m.vm.mem[0], 0) << "no wrap to address 0";
  EXPECT_EQ(m.vm.r[0], 0x11223344u);
}

// 0x3FFF8 + 0x10 and the absolute 0x40008 both reach address 8.
TEST(VmMemory, AddressesWrapModuloTheMemorySize) {
  Machine m;
  m.vm.r[2] = 0x3FFF8;
  m.vm.mem[8] = 0x5A;
  ASSERT_TRUE(m.Run("movzx r0, [r2+0x10]\n movzx r1, [0x40008]\n"));
  EXPECT_EQ(m.vm.r[0], 0x5Au);
  EXPECT_EQ(m.vm.r[1], 0x5Au);
}

// Trace: the word puts 0x44 at 0x100 and 0x33 at 0x101. mov.b replaces 0x33 with 0xEE. add.b gives
// 0x44 + 0xFF = 0x143, keeps 0x43 and carries nothing into 0x101, so the word reads 0x1122EE43.
TEST(VmMemory, ByteModeTouchesOneByte) {
  Machine m;
  ASSERT_TRUE(m.Run("mov [0x100], 0x11223344\n mov.b [0x101], 0xEE\n add.b [0x100], 0xFF\n"));
  EXPECT_EQ(m.Word(0x100), 0x1122EE43u);
}

// A store into an immediate changes the command: the next run sees the new value.
TEST(VmProgram, ImmediateStoresStayInTheProgram) {
  // The first run swaps 7 into the immediate and 100 into r0. The second run with r0 = 9 gets back
  // the stored 7.
  Machine m;
  m.Prepare(AssembleVm("xchg r0, 100\n"));
  m.vm.r[0] = 7;
  ASSERT_TRUE(m.Run());
  EXPECT_EQ(m.vm.r[0], 100u);
  m.vm.r[0] = 9;
  ASSERT_TRUE(m.Run());
  EXPECT_EQ(m.vm.r[0], 7u);
}

// Flipping a bit of the check byte leaves the whole program as one ret.
TEST(VmPrepare, WrongCheckByteMakesTheProgramDoNothing) {
  Machine m;
  VmBytes text = AssembleVm("inc r0\n");
  text[0] ^= 1;
  m.Prepare(text);
  ASSERT_EQ(m.program.commands.size, 1u);
  EXPECT_EQ(m.program.commands[0].opCode, VmRet);
}

// Three static bytes are kept, and a ret is appended after the inc.
TEST(VmPrepare, StaticDataIsKept) {
  Machine m;
  m.Prepare(AssembleVm(".static 1 2 0xFF\n inc r0\n"));
  ASSERT_EQ(m.program.staticData.size, 3u);
  EXPECT_EQ(m.program.staticData[2], 0xFF);
  ASSERT_EQ(m.program.commands.size, 2u);
  EXPECT_EQ(m.program.commands[0].opCode, VmInc);
  EXPECT_EQ(m.program.commands[1].opCode, VmRet);
}

// The bits after the last instruction are parsed as instructions too: a text whose
// last byte holds the start of an instruction it cannot finish does nothing.
TEST(VmPrepare, TextEndingInsideAnInstructionDoesNothing) {
  // With the default assembly inc runs once. Assembled with false, the text ends inside an
  // instruction, and the whole program, inc included, becomes one ret.
  Machine padded;
  ASSERT_TRUE(padded.Run("inc r0\n"));
  EXPECT_EQ(padded.vm.r[0], 1u);

  Machine cut;
  cut.Prepare(AssembleVm("inc r0\n", false));
  ASSERT_EQ(cut.program.commands.size, 1u);
  EXPECT_EQ(cut.program.commands[0].opCode, VmRet);
}

// Both an empty text and a text holding only a check byte still prepare successfully, to a single
// ret.
TEST(VmPrepare, EmptyOrCheckByteOnlyTextDoesNothing) {
  for (const VmBytes &text : {VmBytes{}, VmBytes{0}}) {
    Machine m;
    ASSERT_TRUE(m.vm.PrepareProgram(text.data(), static_cast<uint32>(text.size()), &m.program));
    ASSERT_EQ(m.program.commands.size, 1u);
    EXPECT_EQ(m.program.commands[0].opCode, VmRet);
  }
}

// Backward jumps over bodies of every size use each encoding of a jump target:
// short (-8..-1), medium (-128..-9) and absolute; forward ones +0..7 and +8..127.
TEST(VmPrepare, EveryJumpEncodingReachesItsLabel) {
  // Bodies of 0, 5, 20 and 150 commands push "jb top" and "jmp end" through each target encoding.
  // r0 = 3 shows the loop ran, r1 = 0 shows the forward jump skipped the incs, and r2 = 7 shows it
  // reached end.
  for (int body : {0, 5, 20, 150}) {
    std::string source = "  mov r0, 0\ntop:\n  inc r0\n";
    for (int i = 0; i < body; i++) source += "  nop\n";
    source += "  cmp r0, 3\n  jb top\n  jmp end\n";
    for (int i = 0; i < body; i++) source += "  inc r1\n";
    source += "end:\n  mov r2, 7\n";
    Machine m;
    ASSERT_TRUE(m.Run(source)) << body;
    EXPECT_EQ(m.vm.r[0], 3u) << body;
    EXPECT_EQ(m.vm.r[1], 0u) << body;
    EXPECT_EQ(m.vm.r[2], 7u) << body;
  }
}

}  // namespace
