// Filter records: reading a record from an LZ or PPM block, parsing and queueing it,
// and the write-out of the window that runs the queued filters.
#include "unpack/filter_records.h"

#include "platform/strings.h"
#include "unpack/lz_decoder.h"

namespace {

void PutLe32(byte *p, uint32 value) {
  p[0] = static_cast<byte>(value);
  p[1] = static_cast<byte>(value >> 8);
  p[2] = static_cast<byte>(value >> 16);
  p[3] = static_cast<byte>(value >> 24);
}

uint32 GetLe32(const byte *p) {
  return static_cast<uint32>(p[0]) | static_cast<uint32>(p[1]) << 8 |
         static_cast<uint32>(p[2]) << 16 | static_cast<uint32>(p[3]) << 24;
}

}  // namespace

// Symbol 257: the first byte and the body length, then the body, refilling the input
// as it goes; the input may fail only at the body's last byte.
bool Decompressor::ReadFilterLz() {
  uint32 firstByte = input.ReadBits(8);
  uint32 length = (firstByte & 7) + 1;
  if (length == 7)
    length = input.ReadBits(8) + 7;
  else if (length == 8)
    length = input.ReadBits(16);
  if (recordInput == nullptr && (recordInput = new BitInput()) == nullptr)
    return Stop(DecodeResult::kOutOfMemory);
  byte *body = recordInput->inBuf;
  for (uint32 i = 0; i < length; i++) {
    if (input.inAddr >= readTop - 1 && !RefillInput() && i + 1 < length) return false;
    byte value = static_cast<byte>(input.ReadBits(8));
    if (i < kMaxFilterBodySize) body[i] = value;
  }
  return AddFilter(firstByte, body, length);
}

// PPM escape 3: the same record, every byte decoded by the model (the 16-bit length
// high byte first).
bool Decompressor::ReadFilterPpm() {
  int firstByte = ppm.DecodeSymbol();
  if (firstByte == -1) return false;
  uint32 length = (static_cast<uint32>(firstByte) & 7) + 1;
  if (length == 7) {
    int b = ppm.DecodeSymbol();
    if (b == -1) return false;
    length = static_cast<uint32>(b) + 7;
  } else if (length == 8) {
    int high = ppm.DecodeSymbol();
    if (high == -1) return false;
    int low = ppm.DecodeSymbol();
    if (low == -1) return false;
    length = static_cast<uint32>(high) << 8 | static_cast<uint32>(low);
  }
  if (recordInput == nullptr && (recordInput = new BitInput()) == nullptr)
    return Stop(DecodeResult::kOutOfMemory);
  byte *body = recordInput->inBuf;
  for (uint32 i = 0; i < length; i++) {
    int b = ppm.DecodeSymbol();
    if (b == -1) return false;
    if (i < kMaxFilterBodySize) body[i] = static_cast<byte>(b);
  }
  return AddFilter(static_cast<uint32>(firstByte), body, length);
}

// Parses a record body of length bytes (only the first kMaxFilterBodySize are kept)
// and queues its block. False for a corrupt record: an unknown filter index, a
// program or user data of 64 KB or more or of size 0, or any field that reaches past
// the kept bytes. A record that fails after its block was queued leaves that
// pending filter with the fields set so far. Memory that cannot be had stops the
// decoder (kOutOfMemory).
bool Decompressor::AddFilter(uint32 firstByte, const byte *body, uint32 length) {
  BitInput &record = *recordInput;
  uint32 stored = length < kMaxFilterBodySize ? length : kMaxFilterBodySize;
  if (body != record.inBuf) MemMove(record.inBuf, body, stored);
  MemSet(record.inBuf + stored, 0, BitInput::kPadding);
  record.inAddr = 0;
  record.inBit = 0;
  if (!vm.AllocateMemory()) return Stop(DecodeResult::kOutOfMemory);
  return ParseFilterRecord(firstByte, record, stored) || Stop(DecodeResult::kCorrupt);
}

bool Decompressor::ParseFilterRecord(uint32 firstByte, BitInput &record, uint32 stored) {
  const int64 end = static_cast<int64>(stored) * 8;
  // Whether the bits still to be read reach past the kept bytes.
#define RECORD_OVERRUN(bits) (record.BitPosition() + static_cast<int64>(bits) > end)

  uint32 index = lastFilter;
  if ((firstByte & kFilterHasIndex) != 0) {
    uint32 number = ReadVmNumber(record);
    if (RECORD_OVERRUN(0)) return false;
    if (number == 0) {
      ClearFilters();
      index = 0;
    } else {
      index = number - 1;
    }
  }
  if (index > filterTable.size) return false;
  lastFilter = index;
  bool newFilter = index == filterTable.size;
  Filter *filter;
  if (newFilter) {
    filter = new Filter();
    if (filter == nullptr) return Stop(DecodeResult::kOutOfMemory);
    if (!filterTable.Push(filter)) {
      delete filter;
      return Stop(DecodeResult::kOutOfMemory);
    }
    if (!oldFilterLengths.Push(0)) return Stop(DecodeResult::kOutOfMemory);
  } else {
    filter = filterTable[index];
    filter->execCount++;
  }

  PendingFilter *pending = new PendingFilter();
  if (pending == nullptr) return Stop(DecodeResult::kOutOfMemory);
  size_t used = 0;
  for (size_t i = 0; i < pendingFilters.size; i++) {
    if (pendingFilters[i] != nullptr) pendingFilters[used++] = pendingFilters[i];
  }
  for (size_t i = used; i < pendingFilters.size; i++) pendingFilters[i] = nullptr;
  if (used == pendingFilters.size) {
    if (!pendingFilters.Push(pending)) {
      delete pending;
      return Stop(DecodeResult::kOutOfMemory);
    }
  } else
    pendingFilters[used] = pending;
  pending->execCount = filter->execCount;

  uint32 start = ReadVmNumber(record);
  if (RECORD_OVERRUN(0)) return false;
  if ((firstByte & kFilterStartAfterMatch) != 0) start += 258;
  pending->blockStart = (start + unpPtr) & kWindowMask;
  uint32 blockLength = oldFilterLengths[index];
  if ((firstByte & kFilterHasLength) != 0) {
    blockLength = ReadVmNumber(record);
    if (RECORD_OVERRUN(0)) return false;
  }
  oldFilterLengths[index] = blockLength;
  pending->blockLength = blockLength;
  pending->nextWindow = wrPtr != unpPtr && ((wrPtr - unpPtr) & kWindowMask) <= start;

  uint32 *initR = pending->initR;
  MemSet(initR, 0, sizeof(pending->initR));
  initR[3] = kVmGlobalAddress;
  initR[4] = blockLength;
  initR[5] = pending->execCount;
  if ((firstByte & kFilterHasRegisters) != 0) {
    if (RECORD_OVERRUN(7)) return false;
    uint32 mask = record.ReadBits(7);
    for (uint32 i = 0; i < 7; i++) {
      if ((mask & (1u << i)) == 0) continue;
      initR[i] = ReadVmNumber(record);
      if (RECORD_OVERRUN(0)) return false;
    }
  }

  if (newFilter) {
    uint32 codeSize = ReadVmNumber(record);
    if (RECORD_OVERRUN(0)) return false;
    if (codeSize == 0 || codeSize >= kMaxFilterCodeSize) return false;
    if (RECORD_OVERRUN(static_cast<int64>(codeSize) * 8)) return false;
    Array<byte> code;
    if (!code.Add(codeSize)) return Stop(DecodeResult::kOutOfMemory);
    for (uint32 i = 0; i < codeSize; i++) code[i] = static_cast<byte>(record.ReadBits(8));
    if (!vm.PrepareProgram(code.buffer, codeSize, &filter->program)) return Stop(DecodeResult::kOutOfMemory);
  }
  pending->program = &filter->program;
  const Array<byte> &staticData = filter->program.staticData;
  if (staticData.size > 0 && staticData.size < kVmGlobalSize) {
    if (!pending->staticData.Add(staticData.size)) return Stop(DecodeResult::kOutOfMemory);
    MemCpy(pending->staticData.buffer, staticData.buffer, staticData.size);
  }

  Array<byte> &global = pending->globalData;
  if (!global.Add(kVmFixedGlobalSize)) return Stop(DecodeResult::kOutOfMemory);
  MemSet(global.buffer, 0, kVmFixedGlobalSize);
  for (uint32 i = 0; i < 7; i++) PutLe32(global.buffer + i * 4, initR[i]);
  PutLe32(global.buffer + kVmGlobalBlockLength, blockLength);
  PutLe32(global.buffer + kVmGlobalExecCount, pending->execCount);

  if ((firstByte & kFilterHasUserData) != 0) {
    uint32 userSize = ReadVmNumber(record);
    if (RECORD_OVERRUN(0)) return false;
    if (userSize >= kMaxFilterCodeSize) return false;
    if (RECORD_OVERRUN(static_cast<int64>(userSize) * 8)) return false;
    if (!global.Add(userSize)) return Stop(DecodeResult::kOutOfMemory);
    for (uint32 i = 0; i < userSize; i++)
      global[kVmFixedGlobalSize + i] = static_cast<byte>(record.ReadBits(8));
  }
  return true;
#undef RECORD_OVERRUN
}

void Decompressor::ClearFilters() {
  for (size_t i = 0; i < filterTable.size; i++) delete filterTable[i];
  filterTable.Reset();
  oldFilterLengths.Reset();
  lastFilter = 0;
  for (size_t i = 0; i < pendingFilters.size; i++) delete pendingFilters[i];
  pendingFilters.Reset();
}

// Runs pending's program over the block already placed at VM address 0 and points
// its result at the area the global data names (empty when it would pass the end of
// VM memory). A run that exhausts its budget disables the program for later runs.
void Decompressor::ExecuteFilter(PendingFilter *pending) {
  uint64 written = static_cast<uint64>(writtenFileSize);
  pending->initR[6] = static_cast<uint32>(written);
  Array<byte> &global = pending->globalData;
  if (global.size >= kVmFixedGlobalSize) {
    PutLe32(global.buffer + kVmGlobalWrittenLow, static_cast<uint32>(written));
    PutLe32(global.buffer + kVmGlobalWrittenHigh, static_cast<uint32>(written >> 32));
  }
  for (int i = 0; i < 7; i++) vm.r[i] = pending->initR[i];
  vm.r[7] = kVmMemorySize;
  vm.flags = 0;

  uint32 globalSize = global.size < kVmGlobalSize ? static_cast<uint32>(global.size) : kVmGlobalSize;
  MemCpy(vm.mem + kVmGlobalAddress, global.buffer, globalSize);
  uint32 staticRoom = kVmGlobalSize - globalSize;
  uint32 staticSize = pending->staticData.size < staticRoom
                          ? static_cast<uint32>(pending->staticData.size)
                          : staticRoom;
  if (staticSize > 0)
    MemCpy(vm.mem + kVmGlobalAddress + globalSize, pending->staticData.buffer, staticSize);

  FilterProgram *program = pending->program;
  if (program != nullptr && program->commands.size > 0) {
    uint32 count = static_cast<uint32>(program->commands.size);
    if (!vm.RunCommands(program->commands.buffer, count)) {
      VmCommand ret = {};
      ret.opCode = VmRet;
      ret.op1.type = OpNone;
      ret.op2.type = OpNone;
      program->commands[0] = ret;
    }
  }

  uint32 position = GetLe32(vm.mem + kVmGlobalAddress + kVmGlobalResultAddress) & kVmMemoryMask;
  uint32 size = GetLe32(vm.mem + kVmGlobalAddress + kVmGlobalBlockLength) & kVmMemoryMask;
  if (position + size >= kVmMemorySize) position = size = 0;
  pending->filteredData = vm.mem + position;
  pending->filteredDataSize = size;
}

void Decompressor::FlushWindow() {
  unpPtr &= kWindowMask;
  uint32 written = wrPtr;
  uint32 available = (unpPtr - written) & kWindowMask;
  for (size_t i = 0; i < pendingFilters.size && !Halted(); i++) {
    PendingFilter *pending = pendingFilters[i];
    if (pending == nullptr) continue;
    if (pending->nextWindow) {
      pending->nextWindow = false;
      continue;
    }
    uint32 blockStart = pending->blockStart;
    uint32 blockLength = pending->blockLength;
    if (((blockStart - written) & kWindowMask) >= available) continue;
    if (written != blockStart) {
      WriteWindowRange(written, blockStart);
      written = blockStart;
      available = (unpPtr - written) & kWindowMask;
    }
    if (blockLength > available) {
      // The block is not complete yet: it and everything after it wait.
      for (size_t j = i; j < pendingFilters.size; j++) {
        if (pendingFilters[j] != nullptr) pendingFilters[j]->nextWindow = false;
      }
      wrPtr = written;
      return;
    }

    uint32 copySize = blockLength < kVmMemorySize ? blockLength : kVmMemorySize;
    uint32 firstPiece = kWindowSize - blockStart;
    if (firstPiece > copySize) firstPiece = copySize;
    MemCpy(vm.mem, window + blockStart, firstPiece);
    MemCpy(vm.mem + firstPiece, window, copySize - firstPiece);
    ExecuteFilter(pending);
    const byte *result = pending->filteredData;
    uint32 resultSize = pending->filteredDataSize;
    delete pending;
    pendingFilters[i] = nullptr;
    // Filters queued right after it for the same block and for the result's size
    // chain through VM memory; the last result goes straight to the sink (the
    // destUnpSize clamp does not apply to filtered data).
    while (i + 1 < pendingFilters.size) {
      PendingFilter *next = pendingFilters[i + 1];
      if (next == nullptr || next->blockStart != blockStart || next->blockLength != resultSize ||
          next->nextWindow)
        break;
      MemMove(vm.mem, result, resultSize);
      ExecuteFilter(next);
      result = next->filteredData;
      resultSize = next->filteredDataSize;
      delete next;
      pendingFilters[++i] = nullptr;
    }
    if (!sink->WriteUnpacked(result, resultSize)) Stop(DecodeResult::kSinkStopped);
    writtenFileSize += resultSize;
    written = (blockStart + blockLength) & kWindowMask;
    available = (unpPtr - written) & kWindowMask;
  }
  WriteWindowRange(written, unpPtr);
  wrPtr = unpPtr;
}

// Writes the window from start up to end, in two pieces when the stretch wraps.
void Decompressor::WriteWindowRange(uint32 start, uint32 end) {
  if (end < start) {
    WriteOutput(window + start, kWindowSize - start);
    WriteOutput(window, end);
  } else if (end > start) {
    WriteOutput(window + start, end - start);
  }
}

// Passes at most what is left of destUnpSize to the sink, but counts the whole
// piece; once destUnpSize is reached, or once the sink refused bytes, nothing is
// written or counted.
void Decompressor::WriteOutput(const byte *data, uint32 size) {
  if (writtenFileSize >= destUnpSize || Halted()) return;
  int64 left = destUnpSize - writtenFileSize;
  uint32 count = left < static_cast<int64>(size) ? static_cast<uint32>(left) : size;
  if (!sink->WriteUnpacked(data, count)) Stop(DecodeResult::kSinkStopped);
  writtenFileSize += size;
}
