// Filter records: the filters that a stream names (its filter table) and the blocks
// of the window waiting to be filtered when they are written out (pending filters).
// The records are read by the decompressor (Decompressor::ReadFilterLz and
// ReadFilterPpm), parsed and queued by Decompressor::AddFilter, and run by the
// write-out, Decompressor::FlushWindow.
#pragma once

#include "platform/array.h"
#include "platform/system_types.h"
#include "unpack/filter_vm.h"

// Bytes of a record body that are kept; a record that reads past them is corrupt.
constexpr uint32 kMaxFilterBodySize = 0x8000;
// Program text and user data of a record are shorter than this.
constexpr uint32 kMaxFilterCodeSize = 0x10000;

// Flag bits of a record's first byte.
constexpr uint32 kFilterHasIndex = 0x80;
constexpr uint32 kFilterStartAfterMatch = 0x40;  // the block starts 258 bytes later
constexpr uint32 kFilterHasLength = 0x20;
constexpr uint32 kFilterHasRegisters = 0x10;
constexpr uint32 kFilterHasUserData = 0x08;

// A program seen in this stream.
struct Filter {
  FilterProgram program;
  // Records that reused the program after the one that defined it.
  uint32 execCount = 0;
};

// A block of the window waiting for its filter.
struct PendingFilter {
  uint32 blockStart = 0;
  uint32 blockLength = 0;
  uint32 execCount = 0;
  // The block starts beyond the current unwritten stretch: the next write-out skips it.
  bool nextWindow = false;
  // The filter's program (owned by the filter table); null until the record has named it.
  FilterProgram *program = nullptr;
  Array<byte> staticData;
  // At least kVmFixedGlobalSize bytes once the record is complete.
  Array<byte> globalData;
  uint32 initR[7] = {};
  // The result in VM memory, set by the run.
  const byte *filteredData = nullptr;
  uint32 filteredDataSize = 0;
};

