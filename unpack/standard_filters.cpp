// Standard filters: recognition by length and CRC-32, and the native transforms.
// Each transform is one pass over the block (RGB two); they run at memory speed and
// give exactly the bytes the interpreted program would.
#include "unpack/standard_filters.h"

#include "platform/crc32.h"
#include "platform/strings.h"
#include "unpack/filter_vm.h"

namespace {

struct StandardProgram {
  uint32 length;
  uint32 crc;
  uint32 kind;
};

// Searched in this order; the first match gives the kind.
constexpr StandardProgram kStandardPrograms[] = {
    {53, 0xAD576887, X86Call},      {57, 0x3CD7E57E, X86CallJump},
    {120, 0x3769893F, Ia64Branch},  {29, 0x0E06077D, DeltaChannels},
    {149, 0x1C2C5DC8, RgbImage},    {216, 0xBC85E701, AudioPredict},
    {40, 0x46B9C560, UpperCase},
};

inline uint32 Load32(const byte *p) {
  uint32 value;
  __builtin_memcpy(&value, p, 4);
  return value;
}

inline void Store32(byte *p, uint32 value) { __builtin_memcpy(p, &value, 4); }

void SetResult(byte *mem, uint32 position) {
  Store32(mem + kVmGlobalAddress + kVmGlobalResultAddress, position);
}

// Kinds 1 and 2: a call (0xE8) or jump (0xE9) whose 32-bit operand was made absolute
// (relative + the position after the opcode) gets its relative form back. Operands
// are absolute below 2^24 and, when negative, shifted up by 2^24 when that lands
// them inside the file.
void X86Branches(byte *mem, uint32 length, uint32 fileOffset, bool jumps) {
  if (length >= kMaxCodeFilterBlock || length <= 4) return;
  const byte wanted = jumps ? 0xE8 & 0xFE : 0xE8;
  const byte mask = jumps ? 0xFE : 0xFF;
  const uint32 end = length - 4;
  uint32 p = 0;
  while (p < end) {
    if ((mem[p++] & mask) != wanted) continue;
    uint32 offset = p + fileOffset;
    int32_t address = static_cast<int32_t>(Load32(mem + p));
    if (address < 0) {
      if (static_cast<int32_t>(static_cast<uint32>(address) + offset) >= 0)
        Store32(mem + p, static_cast<uint32>(address) + 0x1000000);
    } else if (address < 0x1000000) {
      Store32(mem + p, static_cast<uint32>(address) - offset);
    }
    p += 4;
  }
}

// The n-bit field at bit position bit of a bundle, inside the 32-bit word at its byte.
inline uint32 BundleField(const byte *bundle, uint32 bit, uint32 n) {
  return (Load32(bundle + bit / 8) >> (bit % 8)) & ((1u << n) - 1);
}

inline void SetBundleField(byte *bundle, uint32 bit, uint32 n, uint32 value) {
  uint32 mask = ((1u << n) - 1) << (bit % 8);
  uint32 word = Load32(bundle + bit / 8);
  Store32(bundle + bit / 8, (word & ~mask) | ((value << (bit % 8)) & mask));
}

// Kind 3: in each 16-byte bundle, the slots its template marks as branches get the
// bundle number subtracted from their 20-bit target when their opcode field is 5.
void Ia64Branches(byte *mem, uint32 length, uint32 fileOffset) {
  if (length >= kMaxCodeFilterBlock || length <= 21) return;
  static const byte kBranchSlots[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  uint32 bundleNumber = fileOffset >> 4;
  for (uint32 p = 0; p < length - 21; p += 16, bundleNumber++) {
    byte *bundle = mem + p;
    int32_t templ = static_cast<int32_t>(bundle[0] & 0x1F) - 16;
    if (templ < 0) continue;
    uint32 slots = kBranchSlots[templ];
    for (uint32 slot = 0; slot < 3; slot++) {
      if ((slots & (1u << slot)) == 0) continue;
      uint32 start = slot * 41 + 5;
      if (BundleField(bundle, start + 37, 4) != 5) continue;
      uint32 target = BundleField(bundle, start + 13, 20);
      SetBundleField(bundle, start + 13, 20, (target - bundleNumber) & 0xFFFFF);
    }
  }
}

// Kind 6: the block holds each channel's differences one channel after the other;
// the result interleaves the running sums behind the block.
void DeltaChannelsFilter(byte *mem, uint32 length, uint32 channels) {
  SetResult(mem, length);
  if (length >= kMaxDataFilterBlock) return;
  // With more channels than bytes every channel has one byte: the same as length.
  uint32 stride = channels < length ? channels : length;
  const byte *src = mem;
  byte *out = mem + length;
  for (uint32 c = 0; c < stride; c++) {
    byte value = 0;
    for (uint32 d = c; d < length; d += stride) {
      value = static_cast<byte>(value - *src++);
      out[d] = value;
    }
  }
}

inline int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

// Kind 4: each channel of each pixel predicted from its left neighbour, the pixel
// above and the one above-left (whichever is nearest to left + above - above-left),
// then green added back to red and blue. Rows are width bytes apart. A width below 3
// makes "above" a byte further on: every such address is taken modulo the machine's
// memory like an address of the program.
void RgbImageFilter(byte *mem, uint32 length, uint32 width, uint32 redPosition) {
  SetResult(mem, length);
  if (length >= kMaxDataFilterBlock) return;
  const uint32 rowBack = width - 3;
  const byte *src = mem;
  byte *out = mem + length;
  for (uint32 c = 0; c < 3; c++) {
    int32_t left = 0;
    for (uint32 i = c; i < length; i += 3) {
      int32_t predicted = left;
      int32_t back = static_cast<int32_t>(i - rowBack);
      if (back >= 3) {
        int32_t above = mem[(length + static_cast<uint32>(back)) & kVmMemoryMask];
        int32_t aboveLeft = mem[(length + static_cast<uint32>(back) - 3) & kVmMemoryMask];
        int32_t estimate = left + above - aboveLeft;
        int32_t pa = Distance(estimate, left);
        int32_t pb = Distance(estimate, above);
        int32_t pc = Distance(estimate, aboveLeft);
        if (pa <= pb && pa <= pc)
          predicted = left;
        else if (pb <= pc)
          predicted = above;
        else
          predicted = aboveLeft;
      }
      left = static_cast<byte>(predicted - *src++);
      out[i] = static_cast<byte>(left);
    }
  }
  for (int64 i = redPosition; i < static_cast<int64>(length) - 2; i += 3) {
    byte green = out[i + 1];
    out[i] = static_cast<byte>(out[i] + green);
    out[i + 2] = static_cast<byte>(out[i + 2] + green);
  }
}

// Kind 5: per channel, each sample predicted from the last one and the last three
// deltas with weights that move every 32 samples towards the smallest error sum.
void AudioFilter(byte *mem, uint32 length, uint32 channels) {
  SetResult(mem, length);
  if (length >= kMaxDataFilterBlock) return;
  uint32 stride = channels < length ? channels : length;
  const byte *src = mem;
  byte *out = mem + length;
  for (uint32 c = 0; c < stride; c++) {
    uint32 prevByte = 0;
    int32_t prevDelta = 0;
    int32_t k1 = 0, k2 = 0, k3 = 0;
    int32_t d1 = 0, d2 = 0, d3 = 0;
    uint32 sums[7] = {};
    uint32 count = 0;
    for (uint32 i = c; i < length; i += stride) {
      d3 = d2;
      d2 = prevDelta - d1;
      d1 = prevDelta;
      uint32 predicted =
          (static_cast<uint32>(8 * static_cast<int32_t>(prevByte) + k1 * d1 + k2 * d2 + k3 * d3) >> 3) & 0xFF;
      uint32 coded = *src++;
      uint32 value = (predicted - coded) & 0xFF;
      out[i] = static_cast<byte>(value);
      prevDelta = static_cast<int8_t>(value - prevByte);
      prevByte = value;

      int32_t d = static_cast<int8_t>(coded) * 8;
      sums[0] += static_cast<uint32>(d < 0 ? -d : d);
      sums[1] += static_cast<uint32>(Distance(d, d1));
      sums[2] += static_cast<uint32>(Distance(d, -d1));
      sums[3] += static_cast<uint32>(Distance(d, d2));
      sums[4] += static_cast<uint32>(Distance(d, -d2));
      sums[5] += static_cast<uint32>(Distance(d, d3));
      sums[6] += static_cast<uint32>(Distance(d, -d3));
      if ((count & 31) == 0) {
        uint32 best = 0;
        for (uint32 j = 1; j < 7; j++) {
          if (sums[j] < sums[best]) best = j;
        }
        for (uint32 &sum : sums) sum = 0;
        switch (best) {
          case 1: if (k1 >= -16) k1--; break;
          case 2: if (k1 < 16) k1++; break;
          case 3: if (k2 >= -16) k2--; break;
          case 4: if (k2 < 16) k2++; break;
          case 5: if (k3 >= -16) k3--; break;
          case 6: if (k3 < 16) k3++; break;
          default: break;
        }
      }
      count++;
    }
  }
}

// Kind 7: byte 2 escapes the next byte: (2, 2) is 2 itself, (2, x) the letter x - 32.
// A 2 at the very end takes the byte behind the block, as the program does.
void UpperCaseFilter(byte *mem, uint32 length) {
  if (length >= kMaxDataFilterBlock) return;
  uint32 src = 0;
  uint32 dest = length;
  while (src < length) {
    byte x = mem[src++];
    if (x == 2) {
      x = mem[src++];
      if (x != 2) x = static_cast<byte>(x - 32);
    }
    mem[dest++] = x;
  }
  Store32(mem + kVmGlobalAddress + kVmGlobalBlockLength, dest - length);
  SetResult(mem, length);
}

}  // namespace

uint32 FindStandardFilter(const byte *code, uint32 size) {
  uint32 crc = 0;
  bool crcDone = false;
  for (const StandardProgram &program : kStandardPrograms) {
    if (program.length != size) continue;
    if (!crcDone) {
      crc = Crc32Of(code, size);
      crcDone = true;
    }
    if (program.crc == crc) return program.kind;
  }
  return 0;
}

bool StandardProgramSignature(uint32 kind, uint32 *length, uint32 *crc) {
  for (const StandardProgram &program : kStandardPrograms) {
    if (program.kind != kind) continue;
    *length = program.length;
    *crc = program.crc;
    return true;
  }
  return false;
}

void RunStandardFilter(uint32 kind, byte *mem, const uint32 *r) {
  const uint32 length = r[4];
  switch (kind) {
    case X86Call: X86Branches(mem, length, r[6], false); break;
    case X86CallJump: X86Branches(mem, length, r[6], true); break;
    case Ia64Branch: Ia64Branches(mem, length, r[6]); break;
    case RgbImage: RgbImageFilter(mem, length, r[0], r[1]); break;
    case AudioPredict: AudioFilter(mem, length, r[0]); break;
    case DeltaChannels: DeltaChannelsFilter(mem, length, r[0]); break;
    case UpperCase: UpperCaseFilter(mem, length); break;
    default: break;
  }
}
