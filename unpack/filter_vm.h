// FilterVm: the small virtual machine that runs filter programs over blocks of the
// decoded output. A program text is prepared once into commands (PrepareProgram); a
// run places the block at address 0 and the global area at kVmGlobalAddress, starts
// at command 0 and ends at a VmRet on an empty stack (RunCommands).
//
// Memory is kVmMemorySize bytes; every address a register or operand forms is reduced
// modulo that size, and 4 bytes behind the memory let a 32-bit access at the last
// address stay inside. Programs therefore never reach outside the machine, and every
// read of a program text stays inside the text: a text that would need bits beyond
// its end becomes the program that does nothing.
#pragma once

#include "platform/array.h"
#include "platform/system_types.h"
#include "unpack/bit_input.h"

constexpr uint32 kVmMemorySize = 0x40000;
constexpr uint32 kVmMemoryMask = kVmMemorySize - 1;
constexpr uint32 kVmGlobalAddress = 0x3C000;
constexpr uint32 kVmGlobalSize = 0x2000;
// The part of the global area that every record fills (registers, block, counters).
constexpr uint32 kVmFixedGlobalSize = 0x40;
// Offsets in the global area.
constexpr uint32 kVmGlobalBlockLength = 0x1C;  // the result's size after a run
constexpr uint32 kVmGlobalResultAddress = 0x20;
constexpr uint32 kVmGlobalWrittenLow = 0x24;
constexpr uint32 kVmGlobalWrittenHigh = 0x28;
constexpr uint32 kVmGlobalExecCount = 0x2C;
// Steps a run may take before it fails.
constexpr int32_t kVmStepBudget = 25000000;
// Program text kept for parsing; longer texts are cut here.
constexpr uint32 kVmMaxCodeSize = 0x8000;

enum VmOpCode : uint32 {
  VmMov, VmCmp, VmAdd, VmSub, VmJz, VmJnz, VmInc, VmDec, VmJmp, VmXor,
  VmAnd, VmOr, VmTest, VmJs, VmJns, VmJb, VmJbe, VmJa, VmJae, VmPush,
  VmPop, VmCall, VmRet, VmNot, VmShl, VmShr, VmSar, VmNeg, VmPusha, VmPopa,
  VmPushf, VmPopf, VmMovzx, VmMovsx, VmXchg, VmMul, VmDiv, VmAdc, VmSbb, VmNop,
  VmStandard,  // runs the standard filter whose kind is op1.data
};
constexpr uint32 kVmInstructionCount = VmNop + 1;

constexpr uint32 FlagCarry = 1;
constexpr uint32 FlagZero = 2;
constexpr uint32 FlagSign = 0x80000000;

enum VmOperandType : uint32 { OpReg = 0, OpInt = 1, OpMem = 2, OpNone = 3 };

// A memory operand without a register ([base]) names this register number.
constexpr uint32 kVmNoRegister = 8;

struct VmOperand {
  uint32 type;
  // OpReg: register number. OpInt: the immediate value, which a store may change
  // (the change stays in the program). OpMem: register number or kVmNoRegister.
  uint32 data;
  uint32 base;  // displacement of a memory operand
};

struct VmCommand {
  uint32 opCode;
  bool byteMode;
  VmOperand op1;
  VmOperand op2;
};

// A prepared program: its commands (ending with VmRet) and its static data.
struct FilterProgram {
  Array<VmCommand> commands;
  Array<byte> staticData;
};

// Reads the variable-length number of filter records and programs.
uint32 ReadVmNumber(BitInput &input);

class FilterVm {
 public:
  FilterVm() = default;
  ~FilterVm();
  FilterVm(const FilterVm &) = delete;
  FilterVm &operator=(const FilterVm &) = delete;

  // Allocates the memory (kVmMemorySize + 4 bytes, zeroed) unless it exists; false
  // when it cannot be had.
  [[nodiscard]] bool AllocateMemory();
  // Turns size bytes of program text into program's commands and static data. A
  // text whose check byte does not match, or that needs bits beyond its end, becomes
  // the single VmRet; a recognised standard program becomes the call of its native
  // transform. False when memory ran out.
  [[nodiscard]] bool PrepareProgram(const byte *code, uint32 size, FilterProgram *program);
  // Runs count commands from command 0 with the registers and memory as set. False
  // when the step budget ran out. Stores into immediates change the commands.
  bool RunCommands(VmCommand *commands, uint32 count);

  // The 4 bytes behind the memory let a 32-bit access at the last address stay inside.
  byte *mem = nullptr;
  uint32 r[8] = {};
  uint32 flags = 0;
  // Steps of one run; tests lower it to reach the end of the budget quickly.
  int32_t stepBudget = kVmStepBudget;

 private:
  enum class Parse { kOk, kMalformed, kOutOfMemory };
  Parse ParseCommands(uint32 size, FilterProgram *program);
  byte *Locate(VmOperand &op) {
    if (op.type == OpReg) return reinterpret_cast<byte *>(&r[op.data]);
    if (op.type == OpInt) return reinterpret_cast<byte *>(&op.data);
    uint32 address = op.data < kVmNoRegister ? r[op.data] : 0;
    return mem + ((address + op.base) & kVmMemoryMask);
  }

  // The program text while it is parsed; made with the first program.
  BitInput *code = nullptr;
};
