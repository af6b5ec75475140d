// FilterVm: memory of the machine. The interpreter and the standard filters are not
// built yet: every program is prepared as the single VmRet, which leaves its block as
// it is (its result is the block itself, as the global area describes it), so data
// that needs a filter fails its CRC check.
#include "unpack/filter_vm.h"

#include "platform/memory.h"
#include "platform/strings.h"

FilterVm::~FilterVm() { Free(mem); }

bool FilterVm::AllocateMemory() {
  if (mem != nullptr) return true;
  mem = static_cast<byte *>(Alloc(kVmMemorySize + 4));
  if (mem == nullptr) return false;
  MemSet(mem, 0, kVmMemorySize + 4);
  return true;
}

bool FilterVm::PrepareProgram(const byte *code, uint32 size, FilterProgram *program) {
  (void)code;
  (void)size;
  program->commands.Reset();
  program->staticData.Reset();
  VmCommand ret = {};
  ret.opCode = VmRet;
  ret.op1.type = OpNone;
  ret.op2.type = OpNone;
  return program->commands.Push(ret);
}

bool FilterVm::RunCommands(const VmCommand *commands, uint32 count) {
  (void)commands;
  (void)count;
  return true;
}
