// FilterVm: the small virtual machine that runs filter programs over blocks of the
// decoded output. Programs are prepared once from their text into commands; a run
// places the block at address 0 and the global area at kVmGlobalAddress.
#pragma once

#include "platform/array.h"
#include "platform/system_types.h"

constexpr uint32 kVmMemorySize = 0x40000;
constexpr uint32 kVmMemoryMask = kVmMemorySize - 1;
constexpr uint32 kVmGlobalAddress = 0x3C000;
constexpr uint32 kVmGlobalSize = 0x2000;
// The part of the global area that every record fills (registers, block, counters).
constexpr uint32 kVmFixedGlobalSize = 0x40;
// Offsets in the global area.
constexpr uint32 kVmGlobalBlockLength = 0x1C;
constexpr uint32 kVmGlobalResultAddress = 0x20;
constexpr uint32 kVmGlobalWrittenLow = 0x24;
constexpr uint32 kVmGlobalWrittenHigh = 0x28;
constexpr uint32 kVmGlobalExecCount = 0x2C;

enum VmOpCode : uint32 {
  VmMov, VmCmp, VmAdd, VmSub, VmJz, VmJnz, VmInc, VmDec, VmJmp, VmXor,
  VmAnd, VmOr, VmTest, VmJs, VmJns, VmJb, VmJbe, VmJa, VmJae, VmPush,
  VmPop, VmCall, VmRet, VmNot, VmShl, VmShr, VmSar, VmNeg, VmPusha, VmPopa,
  VmPushf, VmPopf, VmMovzx, VmMovsx, VmXchg, VmMul, VmDiv, VmAdc, VmSbb, VmNop,
  VmStandard,  // runs the standard filter whose kind is op1.data
};

enum VmOperandType : uint32 { OpReg = 0, OpInt = 1, OpMem = 2, OpNone = 3 };

struct VmOperand {
  uint32 type;
  uint32 data;  // register number or immediate value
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

class FilterVm {
 public:
  FilterVm() = default;
  ~FilterVm();
  FilterVm(const FilterVm &) = delete;
  FilterVm &operator=(const FilterVm &) = delete;

  // Allocates the memory (kVmMemorySize + 4 bytes, zeroed) unless it exists; false
  // when it cannot be had.
  [[nodiscard]] bool AllocateMemory();
  // Turns size bytes of program text into program's commands; false when memory
  // ran out.
  [[nodiscard]] bool PrepareProgram(const byte *code, uint32 size, FilterProgram *program);
  // Runs commands from command 0 with the registers and memory as set; false when
  // the step budget ran out.
  bool RunCommands(const VmCommand *commands, uint32 count);

  // The 4 bytes behind the memory let a 32-bit access at the last address stay inside.
  byte *mem = nullptr;
  uint32 r[8] = {};
  uint32 flags = 0;
};
