// FilterVm: preparing program texts into commands and interpreting them.
#include "unpack/filter_vm.h"

#include "platform/memory.h"
#include "platform/strings.h"
#include "unpack/standard_filters.h"

namespace {

// What the text of each instruction holds: its operand count, whether a byte-mode
// bit follows the opcode, and whether an immediate operand is a command index.
struct InstructionShape {
  // How many operands follow the opcode and its byte-mode bit, decoded as op1 then op2; 0 leaves
  // both as OpNone.
  byte operands;
  // When false no bit is read and the command keeps byteMode false from its zero initialisation.
  bool byteMode;
  // Only an immediate op1 is turned into a command index at parse time; a register or memory jump
  // operand is used as an index at run time as it stands.
  bool jump;
};

// Indexed by opcode in ParseCommands, whose two opcode forms yield 0 to 7 and 8 to 39, so every
// index falls inside these 40 entries; the order must match VmOpCode.
constexpr InstructionShape kShapes[kVmInstructionCount] = {
    {2, true, false},   // VmMov
    {2, true, false},   // VmCmp
    {2, true, false},   // VmAdd
    {2, true, false},   // VmSub
    {1, false, true},   // VmJz
    {1, false, true},   // VmJnz
    {1, true, false},   // VmInc
    {1, true, false},   // VmDec
    {1, false, true},   // VmJmp
    {2, true, false},   // VmXor
    {2, true, false},   // VmAnd
    {2, true, false},   // VmOr
    {2, true, false},   // VmTest
    {1, false, true},   // VmJs
    {1, false, true},   // VmJns
    {1, false, true},   // VmJb
    {1, false, true},   // VmJbe
    {1, false, true},   // VmJa
    {1, false, true},   // VmJae
    {1, false, false},  // VmPush
    {1, false, false},  // VmPop
    {1, false, true},   // VmCall
    {0, false, false},  // VmRet
    {1, true, false},   // VmNot
    {2, true, false},   // VmShl
    {2, true, false},   // VmShr
    {2, true, false},   // VmSar
    {1, true, false},   // VmNeg
    {0, false, false},  // VmPusha
    {0, false, false},  // VmPopa
    {0, false, false},  // VmPushf
    {0, false, false},  // VmPopf
    {2, false, false},  // VmMovzx
    {2, false, false},  // VmMovsx
    {2, true, false},   // VmXchg
    {2, true, false},   // VmMul
    {2, true, false},   // VmDiv
    {2, true, false},   // VmAdc
    {2, true, false},   // VmSbb
    {0, false, false},  // VmNop
};

// memcpy allows unaligned addresses in the memory and reads in host byte order.
inline uint32 Load32(const byte *p) {
  uint32 value;
  __builtin_memcpy(&value, p, 4);
  return value;
}

// Same as Load32: unaligned store in host byte order.
inline void Store32(byte *p, uint32 value) { __builtin_memcpy(p, &value, 4); }

// A byte-mode access touches the lowest byte: of a register or an immediate (the
// machine is little-endian, like the targets), or the byte at a memory address.
inline uint32 Load(const byte *p, bool byteMode) { return byteMode ? *p : Load32(p); }

// In byte mode only the lowest byte changes; the other three bytes of a register or memory word
// keep their values.
inline void Store(byte *p, bool byteMode, uint32 value) {
  if (byteMode)
    *p = static_cast<byte>(value);
  else
    Store32(p, value);
}

// Flags for results with no carry: FlagZero alone for zero, otherwise bit 31 as FlagSign;
// FlagCarry is always cleared.
inline uint32 ZeroOrSign(uint32 result) { return result == 0 ? FlagZero : (result & FlagSign); }

// With the stack empty this command ends the run; otherwise it returns to the address on the
// stack.
VmCommand SingleReturn() {
  VmCommand ret = {};
  ret.opCode = VmRet;
  ret.op1.type = OpNone;
  ret.op2.type = OpNone;
  return ret;
}

// The leading bits of the 16-bit window pick the form. For example, 0xB000 is 1 followed by 011,
// so the operand is register 3 and 4 bits are consumed. base is zeroed first so only memory forms
// carry a displacement.
void DecodeOperand(BitInput &in, bool byteMode, VmOperand *op) {
  uint32 bits = in.GetBits();
  op->base = 0;
  if ((bits & 0x8000) != 0) {  // 1rrr: register
    op->type = OpReg;
    op->data = (bits >> 12) & 7;
    in.AddBits(4);
  } else if ((bits & 0xC000) == 0) {  // 00: immediate
    op->type = OpInt;
    if (byteMode) {
      // A byte immediate is the 8 bits after the 2-bit prefix, 10 bits in all; a word immediate
      // uses ReadVmNumber after the prefix.
      op->data = (bits >> 6) & 0xFF;
      in.AddBits(10);
    } else {
      in.AddBits(2);
      op->data = ReadVmNumber(in);
    }
  } else if ((bits & 0x2000) == 0) {  // 010rrr: [register]
    op->type = OpMem;
    op->data = (bits >> 10) & 7;
    in.AddBits(6);
  } else if ((bits & 0x1000) == 0) {  // 0110rrr: [register + base]
    op->type = OpMem;
    op->data = (bits >> 9) & 7;
    in.AddBits(7);
    op->base = ReadVmNumber(in);
  } else {  // 0111: [base]
    op->type = OpMem;
    op->data = kVmNoRegister;
    in.AddBits(4);
    op->base = ReadVmNumber(in);
  }
}

// The command index an immediate jump operand stands for: 256 and up are absolute,
// smaller values are short distances from the command itself. A distance before
// command 0 wraps to a large index, which ends the run when jumped to.
uint32 JumpTarget(uint32 value, uint32 index) {
  // Short distances: 0 to 7 go 0 to 7 forward, 8 to 15 go 8 to 1 back, 16 to 135 go 8 to 127
  // forward, and 136 to 255 go 128 to 9 back. For example, value 20 at index 5 gives 17, and value
  // 140 at index 10 gives 10 + 140 - 264, which wraps below zero.
  if (value >= 256) return value - 256;
  if (value >= 136) return index + value - 264;
  if (value >= 16) return index + value - 8;
  if (value >= 8) return index + value - 16;
  return index + value;
}

}  // namespace

// The top two bits pick the size. 00 gives 4 bits (0 to 15, 6 bits consumed), 01 gives 8 bits, 10
// gives the next 16 bits, and 11 gives 32 bits, high half first.
uint32 ReadVmNumber(BitInput &input) {
  uint32 bits = input.GetBits();
  switch (bits & 0xC000) {
    case 0:
      input.AddBits(6);
      return (bits >> 10) & 0x0F;
    case 0x4000:
      // A pattern of 01 followed by four zero bits reads the 8 bits after them as the low byte of
      // 0xFFFFFF00, giving values -256 to -1. Otherwise the 8-bit value is at least 16.
      if ((bits & 0x3C00) == 0) {  // a negative 8-bit value
        input.AddBits(14);
        return 0xFFFFFF00 | ((bits >> 2) & 0xFF);
      }
      input.AddBits(10);
      return (bits >> 6) & 0xFF;
    case 0x8000: {
      input.AddBits(2);
      uint32 value = input.GetBits();
      input.AddBits(16);
      return value;
    }
    default: {
      input.AddBits(2);
      uint32 value = input.GetBits() << 16;
      input.AddBits(16);
      value |= input.GetBits();
      input.AddBits(16);
      return value;
    }
  }
}

// mem comes from Alloc and code from new, so each is released by its own matching call; either may
// still be null.
FilterVm::~FilterVm() {
  Free(mem);
  delete code;
}

// Memory is kept across runs and zeroed only when first allocated, so a later run sees what
// earlier runs left unless the caller resets it.
bool FilterVm::AllocateMemory() {
  if (mem != nullptr) return true;
  mem = static_cast<byte *>(Alloc(kVmMemorySize + 4));
  if (mem == nullptr) return false;
  MemSet(mem, 0, kVmMemorySize + 4);
  return true;
}

// The first byte must equal the XOR of the remaining bytes, computed over the clamped size; for
// example, {0x03, 0x01, 0x02} passes. With size 0 the test short-circuits and text[0] is never
// read.
bool FilterVm::PrepareProgram(const byte *text, uint32 size, FilterProgram *program) {
  program->commands.Reset();
  program->staticData.Reset();
  if (size > kVmMaxCodeSize) size = kVmMaxCodeSize;
  byte check = 0;
  for (uint32 i = 1; i < size; i++) check ^= text[i];
  if (size == 0 || check != text[0]) return program->commands.Push(SingleReturn());
  uint32 kind = FindStandardFilter(text, size);
  if (kind != 0) {
    VmCommand standard = {};
    standard.opCode = VmStandard;
    standard.op1.type = OpInt;
    standard.op1.data = kind;
    standard.op2.type = OpNone;
    return program->commands.Push(standard) && program->commands.Push(SingleReturn());
  }
  // One BitInput is made with the first parsed program and reused for every later one.
  if (code == nullptr && (code = new BitInput()) == nullptr) return false;
  MemCpy(code->inBuf, text, size);
  // Zeroed padding after the text means reads past its end see zero bits until ParseCommands
  // detects the overrun.
  MemSet(code->inBuf + size, 0, BitInput::kPadding);
  Parse parsed = ParseCommands(size, program);
  if (parsed == Parse::kOk) return true;
  // A failed parse discards partial output. Malformed text still succeeds as the single VmRet,
  // while running out of memory returns false.
  program->commands.Reset();
  program->staticData.Reset();
  return parsed == Parse::kMalformed && program->commands.Push(SingleReturn());
}

// Static data and instructions after the check byte. kMalformed when a field needs
// bits beyond the text. An instruction takes at most 89 bits, well inside the padding
// behind the text, so a read may pass the end before the check sees it.
FilterVm::Parse FilterVm::ParseCommands(uint32 size, FilterProgram *program) {
  BitInput &in = *code;
  // Parsing starts at bit 0 of byte 1, after the check byte; end is the text length in bits.
  in.inAddr = 1;
  in.inBit = 0;
  const int64 end = static_cast<int64>(size) * 8;
  if (in.ReadBits(1) != 0) {
    // The stored count is one less than the data size, so a number of 0xFFFFFFFF wraps to 0 bytes.
    uint32 dataSize = ReadVmNumber(in) + 1;
    if (in.BitPosition() > end) return Parse::kMalformed;
    // Static data stops without error once the text's bytes run out. Only a byte that would run
    // past end makes the text malformed.
    for (uint32 i = 0; i < dataSize && static_cast<uint32>(in.inAddr) < size; i++) {
      if (in.BitPosition() + 8 > end) return Parse::kMalformed;
      if (!program->staticData.Push(static_cast<byte>(in.ReadBits(8)))) return Parse::kOutOfMemory;
    }
  }
  // Instructions are read while any byte remains, so bits left in the last byte are decoded as one
  // more instruction, which must also fit inside end.
  while (static_cast<uint32>(in.inAddr) < size) {
    VmCommand command = {};
    uint32 bits = in.GetBits();
    // With the top bit clear, the top 4 bits give opcodes 0 to 7. Otherwise the top 6 bits give 32
    // to 63, and minus 24 that is 8 to 39; for example, 0xA400 gives 41 - 24 = 17, VmJa.
    if ((bits & 0x8000) == 0) {
      command.opCode = bits >> 12;
      in.AddBits(4);
    } else {
      command.opCode = (bits >> 10) - 24;
      in.AddBits(6);
    }
    const InstructionShape &shape = kShapes[command.opCode];
    if (shape.byteMode) command.byteMode = in.ReadBits(1) != 0;
    command.op1.type = OpNone;
    command.op2.type = OpNone;
    if (shape.operands > 0) DecodeOperand(in, command.byteMode, &command.op1);
    if (shape.operands > 1) DecodeOperand(in, command.byteMode, &command.op2);
    // The check comes after both operands, because the padding absorbs any over-read until then.
    if (in.BitPosition() > end) return Parse::kMalformed;
    if (shape.jump && command.op1.type == OpInt) {
      // The distance is measured from this command's own index, the array size before the push.
      uint32 index = static_cast<uint32>(program->commands.size);
      command.op1.data = JumpTarget(command.op1.data, index);
    }
    if (!program->commands.Push(command)) return Parse::kOutOfMemory;
  }
  // The trailing VmRet makes falling off the end with a non-empty stack return to the caller.
  return program->commands.Push(SingleReturn()) ? Parse::kOk : Parse::kOutOfMemory;
}

// One step per executed command. A taken jump, call or return first checks its
// target (an index past the program ends the run successfully), then takes its step
// and fails the run when the budget is used up; other commands only take their step.
bool FilterVm::RunCommands(VmCommand *commands, uint32 count) {
  // The budget is a local copy, so stepBudget is the same for every run.
  int32_t budget = stepBudget;
  uint32 ip = 0;
  uint32 target = 0;
  while (ip < count) {
    VmCommand &c = commands[ip];
    const bool bm = c.byteMode;
    switch (c.opCode) {
      case VmMov:
        Store(Locate(c.op1), bm, Load(Locate(c.op2), bm));
        break;
      case VmCmp:
      case VmSub: {
        byte *p = Locate(c.op1);
        uint32 a = Load(p, bm);
        uint32 result = a - Load(Locate(c.op2), bm);
        // Carry means a borrow, a smaller than the subtrahend. For example, in byte mode 1 - 2
        // gives 0xFFFFFFFF, so Carry and Sign are set and Store writes 0xFF.
        flags = result == 0 ? FlagZero : (result > a ? FlagCarry : 0) | (result & FlagSign);
        if (c.opCode == VmSub) Store(p, bm, result);
        break;
      }
      case VmAdd: {
        byte *p = Locate(c.op1);
        uint32 a = Load(p, bm);
        uint32 result = a + Load(Locate(c.op2), bm);
        flags = result == 0 ? FlagZero : (result < a ? FlagCarry : 0) | (result & FlagSign);
        Store(p, bm, result);
        break;
      }
      case VmInc:
      case VmDec: {
        byte *p = Locate(c.op1);
        // Adding 0xFFFFFFFF subtracts 1 modulo 2^32.
        uint32 result = Load(p, bm) + (c.opCode == VmInc ? 1 : 0xFFFFFFFF);
        flags = ZeroOrSign(result);
        Store(p, bm, result);
        break;
      }
      case VmXor:
      case VmAnd:
      case VmOr:
      case VmTest: {
        byte *p = Locate(c.op1);
        uint32 a = Load(p, bm);
        uint32 b = Load(Locate(c.op2), bm);
        // Test computes the AND like VmAnd but keeps only the flags, as VmCmp does for VmSub.
        uint32 result = c.opCode == VmXor ? a ^ b : c.opCode == VmOr ? a | b : a & b;
        flags = ZeroOrSign(result);
        if (c.opCode != VmTest) Store(p, bm, result);
        break;
      }
      case VmJz:
      case VmJnz:
      case VmJs:
      case VmJns:
      case VmJb:
      case VmJbe:
      case VmJa:
      case VmJae: {
        bool taken;
        switch (c.opCode) {
          case VmJz: taken = (flags & FlagZero) != 0; break;
          case VmJnz: taken = (flags & FlagZero) == 0; break;
          case VmJs: taken = (flags & FlagSign) != 0; break;
          case VmJns: taken = (flags & FlagSign) == 0; break;
          case VmJb: taken = (flags & FlagCarry) != 0; break;
          case VmJbe: taken = (flags & (FlagCarry | FlagZero)) != 0; break;
          case VmJa: taken = (flags & (FlagCarry | FlagZero)) == 0; break;
          default: taken = (flags & FlagCarry) == 0; break;
        }
        if (!taken) break;
        // A 32-bit read of op1 is the target: the parse-time index for an immediate, or a register
        // or memory value used directly as a command index.
        target = Load32(Locate(c.op1));
        goto jump;
      }
      case VmJmp:
        target = Load32(Locate(c.op1));
        goto jump;
      case VmPush:
        // r[7] is the stack pointer, and every stack address is masked, so pushes wrap inside the
        // memory.
        r[7] -= 4;
        Store32(mem + (r[7] & kVmMemoryMask), Load32(Locate(c.op1)));
        break;
      case VmPop:
        Store32(Locate(c.op1), Load32(mem + (r[7] & kVmMemoryMask)));
        r[7] += 4;
        break;
      case VmCall:
        r[7] -= 4;
        // The saved return address is the index of the next command.
        Store32(mem + (r[7] & kVmMemoryMask), ip + 1);
        target = Load32(Locate(c.op1));
        goto jump;
      case VmRet:
        // r[7] at or above kVmMemorySize counts as an empty stack, and the run ends successfully.
        if (r[7] >= kVmMemorySize) return true;
        target = Load32(mem + (r[7] & kVmMemoryMask));
        r[7] += 4;
        goto jump;
      case VmNot: {
        byte *p = Locate(c.op1);
        Store(p, bm, ~Load(p, bm));
        break;
      }
      case VmShl:
      case VmShr:
      case VmSar: {
        byte *p = Locate(c.op1);
        uint32 a = Load(p, bm);
        uint32 n = Load(Locate(c.op2), bm);
        uint32 result, carry;
        if (c.opCode == VmShl) {
          // Counts are masked to 0 to 31, and the carry is the last bit shifted out. For example,
          // a = 0x80000001 with n = 1 gives 2 with carry 1 for VmShl, and 0x40000000 with carry 1
          // for VmShr.
          result = a << (n & 31);
          carry = (a << ((n - 1) & 31)) >> 31;
        } else {
          result = c.opCode == VmShr ? a >> (n & 31)
                                     : static_cast<uint32>(static_cast<int32_t>(a) >> (n & 31));
          carry = (a >> ((n - 1) & 31)) & 1;
        }
        flags = ZeroOrSign(result) | carry;
        Store(p, bm, result);
        break;
      }
      case VmNeg: {
        byte *p = Locate(c.op1);
        uint32 result = 0 - Load(p, bm);
        // Any nonzero operand sets FlagCarry.
        flags = result == 0 ? FlagZero : FlagCarry | (result & FlagSign);
        Store(p, bm, result);
        break;
      }
      case VmPusha:
        // r[0] goes in the highest slot and r[7]'s value before the push in the lowest, at the new
        // r[7].
        for (uint32 i = 0; i < 8; i++) Store32(mem + ((r[7] - 4 * (i + 1)) & kVmMemoryMask), r[i]);
        r[7] -= 32;
        break;
      case VmPopa: {
        uint32 top = r[7];
        // VmPopa never adds 32: r[7] is reloaded from the lowest slot, so it returns to its value
        // before VmPusha.
        for (uint32 i = 0; i < 8; i++) r[7 - i] = Load32(mem + ((top + 4 * i) & kVmMemoryMask));
        break;
      }
      case VmPushf:
        r[7] -= 4;
        Store32(mem + (r[7] & kVmMemoryMask), flags);
        break;
      case VmPopf:
        flags = Load32(mem + (r[7] & kVmMemoryMask));
        r[7] += 4;
        break;
      case VmMovzx:
        // One byte of op2 is always read, because these two instructions have no byte-mode bit,
        // and 32 bits are stored.
        Store32(Locate(c.op1), *Locate(c.op2));
        break;
      case VmMovsx:
        Store32(Locate(c.op1), static_cast<uint32>(static_cast<int32_t>(static_cast<int8_t>(*Locate(c.op2)))));
        break;
      case VmXchg: {
        byte *p = Locate(c.op1);
        byte *q = Locate(c.op2);
        uint32 a = Load(p, bm);
        uint32 b = Load(q, bm);
        Store(p, bm, b);
        Store(q, bm, a);
        break;
      }
      case VmMul: {
        byte *p = Locate(c.op1);
        // The product is truncated to 32 bits, or to one byte in byte mode; flags are unchanged.
        Store(p, bm, Load(p, bm) * Load(Locate(c.op2), bm));
        break;
      }
      case VmDiv: {
        byte *p = Locate(c.op1);
        uint32 divisor = Load(Locate(c.op2), bm);
        // A zero divisor leaves op1 as it was; flags are never changed by division.
        if (divisor != 0) Store(p, bm, Load(p, bm) / divisor);
        break;
      }
      case VmAdc:
      case VmSbb: {
        byte *p = Locate(c.op1);
        uint32 a = Load(p, bm);
        uint32 b = Load(Locate(c.op2), bm);
        uint32 carryIn = flags & FlagCarry;
        uint32 result;
        bool carry;
        if (c.opCode == VmAdc) {
          result = a + b + carryIn;
          // result == a with a carry in means b + carry wrapped; for example, b = 0xFFFFFFFF with
          // carry 1 adds 2^32 and sets carry.
          carry = result < a || (result == a && carryIn != 0);
        } else {
          result = a - b - carryIn;
          carry = result > a || (result == a && carryIn != 0);
        }
        flags = result == 0 ? FlagZero : (carry ? FlagCarry : 0) | (result & FlagSign);
        Store(p, bm, result);
        break;
      }
      case VmStandard:
        // The kind chosen by PrepareProgram is passed with the machine's memory and registers.
        RunStandardFilter(c.op1.data, mem, r);
        break;
      default:  // VmNop
        break;
    }
    budget--;
    ip++;
    continue;
  jump:
    if (target >= count) return true;
    // The budget is decremented before the test; for example, with stepBudget 1 the first taken
    // jump fails the run.
    if (--budget <= 0) return false;
    ip = target;
  }
  return true;
}
