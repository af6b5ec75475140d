// The filter machine's speed: each standard transform run natively over a block of
// nearly the largest size its kind takes (MB/s of block), and the interpreter
// running the x86 transform written as a program (tests/vm_programs.h) on the same
// x86 block, with the native x86 transform as its baseline in the same run. The
// coded blocks come from the packer's forward transforms, so they are what a decoder
// meets; the x86 block is taken from the executables part when one is given.
// Every interpreted result is compared with the native one first.
//   bench_filters [EXE.bin]      (BENCH_RUNS=N: best of N, default 5)
#include <string.h>

#include <string>
#include <vector>

#include "bench_common.h"
#include "filter_samples.h"
#include "pack/filter_transforms.h"
#include "unpack/filter_vm.h"
#include "unpack/standard_filters.h"
#include "vm_assembler.h"
#include "vm_programs.h"

namespace {

using bench::Bytes;

struct Block {
  const char *name;
  FilterParams params;
  Bytes original;
};

// The machine as the decoder sets it for a block: the block at 0, the registers and
// the global area's size and position.
void Load(FilterVm &vm, const FilterParams &p, const Bytes &coded) {
  memcpy(vm.mem, coded.data(), coded.size());
  uint32_t size = static_cast<uint32_t>(coded.size());
  uint32_t r[8] = {p.r0, p.r1, 0, kVmGlobalAddress, size, 0, 0x10000, kVmMemorySize};
  memcpy(vm.r, r, sizeof(r));
  vm.flags = 0;
  memcpy(vm.mem + kVmGlobalAddress + kVmGlobalBlockLength, &size, 4);
  memset(vm.mem + kVmGlobalAddress + kVmGlobalResultAddress, 0, 4);
}

Bytes Slice(const Bytes &data, size_t from, size_t size) {
  from = std::min(from, data.size());
  size = std::min(size, data.size() - from);
  return Bytes(data.begin() + static_cast<std::ptrdiff_t>(from), data.begin() + static_cast<std::ptrdiff_t>(from + size));
}

}  // namespace

int main(int argc, char **argv) {
  const int runs = bench::RunsFromEnvironment(5);
  const uint32_t codeBlock = MaxFilterBlock(X86Call) & ~15u;
  const uint32_t dataBlock = MaxFilterBlock(DeltaChannels) / 12 * 12;

  Bytes x86 = argc > 1 ? bench::ReadWholeFile(argv[1]) : Bytes();
  x86 = x86.size() >= 4 * codeBlock ? Slice(x86, x86.size() / 3, codeBlock)
                                    : Slice(filter_samples::PeExecutable(codeBlock, 1), 0, codeBlock);
  Bytes ia64 = Slice(filter_samples::PeExecutable(codeBlock, 2), 0, codeBlock);
  Bytes image = filter_samples::BitmapFile(200, 300, 3);
  image = Slice(image, 54, dataBlock / 600 * 600);
  Bytes wave = Slice(filter_samples::WaveFile(dataBlock / 4, 4), 44, dataBlock);
  Bytes records = Slice(filter_samples::RecordTable(dataBlock / 12, 5), 0, dataBlock);
  Bytes text;
  while (text.size() < dataBlock) {
    static const char kLine[] = "Setup installs \x02the \x02program into \x02program \x02files.\r\n";
    text.insert(text.end(), kLine, kLine + sizeof(kLine) - 1);
  }
  text.resize(dataBlock);

  std::vector<Block> blocks = {
      {"x86 calls", {X86Call, 0, 0}, x86},         {"x86 calls+jumps", {X86CallJump, 0, 0}, x86},
      {"IA-64", {Ia64Branch, 0, 0}, ia64},         {"RGB", {RgbImage, 600, 2}, image},
      {"audio", {AudioPredict, 4, 0}, wave},       {"delta", {DeltaChannels, 12, 0}, records},
      {"capitals", {UpperCase, 0, 0}, text},
  };

  FilterVm vm;
  bench::Require(vm.AllocateMemory(), "memory for the filter machine");
  FilterTransformer transformer;
  printf("Standard filters, native, MB/s of block (best of %d)\n", runs);
  printf("  %-16s %8s %10s\n", "filter", "block KB", "MB/s");
  double x86Native = 0;
  for (const Block &b : blocks) {
    Bytes coded = b.original;
    // The packer has no forward form of the IA-64 and capitals transforms: their
    // blocks are run as they are, which costs the same.
    if (b.params.kind != Ia64Branch && b.params.kind != UpperCase) {
      bench::Require(transformer.Forward(b.params, b.original.data(), static_cast<uint32_t>(b.original.size()),
                                         0x10000, coded),
                     std::string("forward transform of ") + b.name);
    }
    double seconds = bench::BestSeconds(runs, [&] {
      for (int i = 0; i < 16; i++) {
        Load(vm, b.params, coded);
        RunStandardFilter(b.params.kind, vm.mem, vm.r);
      }
    });
    double mbs = bench::MBPerSecond(coded.size() * 16, seconds);
    if (b.params.kind == X86Call) x86Native = mbs;
    printf("  %-16s %8zu %10.0f\n", b.name, coded.size() / 1024, mbs);
  }
  printf("  (target: each at least 1000 MB/s)\n\n");

  // The interpreter on the x86 transform: same block, result compared with native.
  Bytes coded;
  bench::Require(transformer.Forward({X86Call, 0, 0}, x86.data(), static_cast<uint32_t>(x86.size()), 0x10000, coded),
                 "forward x86");
  Load(vm, {X86Call, 0, 0}, coded);
  RunStandardFilter(X86Call, vm.mem, vm.r);
  Bytes native(vm.mem, vm.mem + coded.size());
  VmBytes text86 = AssembleVm(vm_programs::X86(false));
  FilterProgram program;
  bench::Require(vm.PrepareProgram(text86.data(), static_cast<uint32>(text86.size()), &program), "prepare");
  double seconds = bench::BestSeconds(runs, [&] {
    Load(vm, {X86Call, 0, 0}, coded);
    bench::Require(vm.RunCommands(program.commands.buffer, static_cast<uint32>(program.commands.size)),
                   "the interpreted x86 program ran out of steps");
  });
  bench::Require(memcmp(vm.mem, native.data(), native.size()) == 0, "the interpreter and the native x86 differ");
  double interpreted = bench::MBPerSecond(coded.size(), seconds);
  printf("Interpreter, the x86 calls transform as a program (%zu commands)\n", program.commands.size);
  printf("  %10.1f MB/s interpreted, %.0f MB/s native: native is %.0fx faster\n", interpreted, x86Native,
         x86Native / interpreted);
  return 0;
}
