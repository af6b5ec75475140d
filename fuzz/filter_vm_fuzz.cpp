// Fuzz target: the filter machine and filter records. Program texts go through
// FilterVm::PrepareProgram and RunCommands and the standard transforms run with any
// registers (unpack/filter_vm.h, unpack/standard_filters.h); records built from the
// input go through the real Decompressor, quick and exact paths. The sanitizers catch
// accesses outside the machine's memory, the text or the window; the target checks
// that every prepared program ends with VmRet and that both decoder paths write the
// same bytes.
//
// Input: byte 0 bit 0 selects the mode.
//   0, programs: byte 1 a standard kind (mod 9), bytes 2-5 R0, 6-9 R4, 10 R1, the rest
//      a program text.
//   1, records: an LZ stream (all symbols coded) built from operations, each an
//      operation byte (mod 4) and its arguments:
//      0 literal: one byte;  1 runs: a count byte of 258-byte runs;
//      2 record: a body length byte (mod 200, plus 1), the first byte, the body;
//      3 program record: index, start and a 16-bit length of the block, a length byte
//        P and P bytes of program text after a correct check byte.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/crc32.h"
#include "unpack/filter_vm.h"
#include "unpack/lz_decoder.h"
#include "unpack/memory_io.h"
#include "unpack/standard_filters.h"

namespace {

constexpr int32_t kFuzzBudget = 20000;

[[noreturn]] void Fail(const char *why) {
  std::fprintf(stderr, "filter_vm_fuzz: %s\n", why);
  std::abort();
}

class Bits {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--) {
      if (count % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (count % 8));
      count++;
    }
  }
  void Number(uint32_t v) {
    if (v < 16) {
      Put(0, 2);
      Put(v, 4);
    } else if (v < 256) {
      Put(1, 2);
      Put(v, 8);
    } else {
      Put(2, 2);
      Put(v & 0xFFFF, 16);
    }
  }
  std::vector<uint8_t> bytes;
  size_t count = 0;
};

uint32_t Le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void FuzzProgram(const uint8_t *data, size_t size) {
  if (size < 11) return;
  static FilterVm vm;
  if (!vm.AllocateMemory()) Fail("no memory for the machine");
  vm.stepBudget = kFuzzBudget;
  FilterProgram program;
  if (!vm.PrepareProgram(data + 11, static_cast<uint32>(size - 11), &program)) Fail("no memory for a program");
  if (program.commands.size == 0 || program.commands[program.commands.size - 1].opCode != VmRet)
    Fail("a prepared program does not end with VmRet");
  uint32_t r[8] = {Le32(data + 2), data[10], 0, kVmGlobalAddress, Le32(data + 6), 0, Le32(data + 2) * 7, kVmMemorySize};
  std::memcpy(vm.r, r, sizeof(r));
  vm.flags = 0;
  vm.RunCommands(program.commands.buffer, static_cast<uint32>(program.commands.size));
  RunStandardFilter(data[1] % 9, vm.mem, r);
}

// A table header giving every symbol a code: main symbols 9 bits, distances 6, low
// distances and repeat lengths 5, so that a symbol's code is its number.
void PutTables(Bits &w) {
  w.Put(0, 2);  // LZ block, fresh tables
  for (int i = 0; i < 20; i++) w.Put(i < 12 ? 4 : 5, 4);
  // The bit-length code: symbols 0..11 have 4-bit codes equal to their number.
  for (int i = 0; i < 404; i++) w.Put(i < 299 ? 9 : i < 359 ? 6 : 5, 4);
}

std::vector<uint8_t> BuildStream(const uint8_t *data, size_t size) {
  Bits w;
  PutTables(w);
  size_t at = 0;
  auto next = [&]() -> uint32_t { return at < size ? data[at++] : 0; };
  while (at < size) {
    switch (next() % 4) {
      case 0:
        w.Put(next(), 9);
        break;
      case 1:
        for (uint32_t n = next(); n > 0; n--) {
          w.Put(298, 9);  // length 224 + 3 + 31, distance 1
          w.Put(31, 5);
          w.Put(0, 6);
        }
        break;
      case 2: {
        uint32_t body = next() % 200 + 1;
        uint32_t first = next() & 0xF8;
        w.Put(kSymbolFilter, 9);
        if (body <= 6) {
          w.Put(first | (body - 1), 8);
        } else {
          w.Put(first | 6, 8);
          w.Put(body - 7, 8);
        }
        for (uint32_t i = 0; i < body; i++) w.Put(next(), 8);
        break;
      }
      default: {
        Bits record;
        record.Number(next());
        record.Number(next());
        record.Number(next() << 8 | next());
        uint32_t textSize = next();
        std::vector<uint8_t> text(1 + textSize);
        for (uint32_t i = 0; i < textSize; i++) {
          text[1 + i] = static_cast<uint8_t>(next());
          text[0] ^= text[1 + i];
        }
        record.Number(static_cast<uint32_t>(text.size()));
        for (uint8_t b : text) record.Put(b, 8);
        uint32_t body = static_cast<uint32_t>(record.bytes.size());
        w.Put(kSymbolFilter, 9);
        if (body <= 6) {
          w.Put(0x80 | 0x20 | (body - 1), 8);
        } else if (body <= 262) {
          w.Put(0x80 | 0x20 | 6, 8);
          w.Put(body - 7, 8);
        } else {
          w.Put(0x80 | 0x20 | 7, 8);
          w.Put(body, 16);
        }
        for (uint8_t b : record.bytes) w.Put(b, 8);
        break;
      }
    }
  }
  w.Put(256, 9);
  w.Put(0, 2);
  return w.bytes;
}

// Keeps only the count and the CRC-32 of what it is given.
class CountingSink final : public UnpackedSink {
 public:
  bool WriteUnpacked(const byte *data, size_t count) override {
    written += count;
    crc = Crc32(crc, data, count);
    return true;
  }
  uint64 written = 0;
  uint32 crc = 0xFFFFFFFF;
};

struct Path {
  explicit Path(bool exact) : decoder(&source, &sink) {
    if (decoder.Init() != DecodeResult::kOk) Fail("no memory for the window");
    decoder.exactPath = exact;
    decoder.FilterMachine().stepBudget = kFuzzBudget;
  }
  void Decode(const std::vector<uint8_t> &packed) {
    source = PackedMemorySource(packed.data(), packed.size(), packed.size());
    sink = CountingSink();
    decoder.destUnpSize = 1 << 20;
    (void)decoder.Decompress(29, false);
  }
  PackedMemorySource source;
  CountingSink sink;
  Decompressor decoder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 1) == 0) {
    FuzzProgram(data, size);
    return 0;
  }
  std::vector<uint8_t> packed = BuildStream(data + 1, size - 1);
  static Path *quick = new Path(false);
  static Path *exact = new Path(true);
  InitCrc32Table();
  quick->Decode(packed);
  exact->Decode(packed);
  if (quick->sink.written != exact->sink.written || quick->sink.crc != exact->sink.crc)
    Fail("the quick and exact paths wrote different bytes");
  return 0;
}
