// Forward transforms: each one mirrors its decoder transform (unpack/
// standard_filters.cpp) step by step, computing the coded byte where the decoder
// computes the output byte.
#include "pack/filter_transforms.h"

#include <cstring>

#include "unpack/standard_filters.h"

namespace {

// memcpy reads and writes four bytes at any alignment, in the host's byte order.
uint32_t Load32(const uint8_t *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Store32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }

// The decoder's reading of a stored call operand at operand position offset.
uint32_t X86Decode(uint32_t a, uint32_t offset) {
  // Worked cases: a = 0x1000 with offset 0x100 gives 0xF00. A negative a = 0xFFFFFF00 with offset
  // 0x200 gives a + offset = 0x100, which is not negative, so the result is a + 16 MB, which wraps
  // to 0x00FFFF00.
  if (static_cast<int32_t>(a) < 0) return static_cast<int32_t>(a + offset) >= 0 ? a + 0x1000000 : a;
  return a < 0x1000000 ? a - offset : a;
}

// Stores for each relative operand the absolute form the decoder turns back into it:
// the target (operand + position) when it lies in the first 16 MB, shifted down by
// 16 MB when that makes the decoder add it back, else the operand itself. An operand
// none of these decode to stays; the check after the transform then rejects the block.
void X86Forward(uint8_t *data, uint32_t size, uint32_t fileOffset, bool jumps) {
  // The opcode must have four operand bytes after it. The early return also keeps size - 4 from
  // wrapping below zero.
  if (size <= 4) return;
  const uint32_t end = size - 4;
  for (uint32_t p = 0; p < end;) {
    uint8_t b = data[p++];
    if (b != 0xE8 && !(jumps && b == 0xE9)) continue;
    // The operand's position in the entry, cut to 32 bits, the same way DecodesBack passes
    // fileOffset in r[6].
    uint32_t offset = p + fileOffset;
    uint32_t relative = Load32(data + p);
    // The first candidate that decodes back to relative wins. For example, relative 0x50 at offset
    // 0x1000 tries 0x1050 first, and X86Decode gives 0x1050 - 0x1000 = 0x50, so 0x1050 is stored.
    const uint32_t candidates[3] = {relative + offset, relative - 0x1000000, relative};
    for (uint32_t a : candidates) {
      if (X86Decode(a, offset) == relative) {
        Store32(data + p, a);
        break;
      }
    }
    // The operand is skipped whether or not it was rewritten, so an E8 byte inside an operand is
    // never taken for an opcode.
    p += 4;
  }
}

// The output holds one channel's bytes after another, each coded as the previous byte minus the
// current one, with the previous byte starting at 0. With 2 channels, the input 10 20 13 22 gives
// 246 253 236 254.
void DeltaForward(const uint8_t *block, uint32_t size, uint32_t channels, uint8_t *out) {
  uint32_t stride = channels < size ? channels : size;
  for (uint32_t c = 0; c < stride; c++) {
    uint8_t previous = 0;
    for (uint32_t d = c; d < size; d += stride) {
      *out++ = static_cast<uint8_t>(previous - block[d]);
      previous = block[d];
    }
  }
}

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

// Green taken from red and blue, then each channel coded against the decoder's
// prediction from the left, above and above-left bytes of the same channel.
void RgbForward(const uint8_t *block, uint32_t size, uint32_t width, uint32_t red, uint8_t *out) {
  // A copy, because green is subtracted in place. The loop runs from the red position in steps of
  // 3 and stops while i + 2 is still inside the block.
  std::vector<uint8_t> planes(block, block + size);
  for (int64_t i = red; i < static_cast<int64_t>(size) - 2; i += 3) {
    planes[i] = static_cast<uint8_t>(planes[i] - planes[i + 1]);
    planes[i + 2] = static_cast<uint8_t>(planes[i + 2] - planes[i + 1]);
  }
  // back lies width - 3 bytes behind i, and the prediction reads planes[back] and planes[back -
  // 3]. For i smaller than rowBack, the wrapped difference turns negative and fails back >= 3, so
  // the first row uses only left. With width 30 and i = 30, it reads planes[3] and planes[0].
  const uint32_t rowBack = width - 3;
  for (uint32_t c = 0; c < 3; c++) {
    int32_t left = 0;
    for (uint32_t i = c; i < size; i += 3) {
      int32_t predicted = left;
      int32_t back = static_cast<int32_t>(i - rowBack);
      if (back >= 3 && static_cast<uint32_t>(back) < size) {
        int32_t above = planes[back];
        int32_t aboveLeft = planes[back - 3];
        int32_t estimate = left + above - aboveLeft;
        int32_t pa = Distance(estimate, left), pb = Distance(estimate, above), pc = Distance(estimate, aboveLeft);
        // Paeth-style choice: ties go to left first, then to above.
        predicted = (pa <= pb && pa <= pc) ? left : (pb <= pc ? above : aboveLeft);
      }
      *out++ = static_cast<uint8_t>(predicted - planes[i]);
      left = planes[i];
    }
  }
}

// Each channel is coded against a prediction built from its previous byte and its last three byte
// deltas, weighted by k1..k3. sums collects the coding error of every sample, and of the same
// error with each weight moved one step either way. Every 32 samples, the smallest sum moves one
// weight by one, and all weights stay within -17..16.
void AudioForward(const uint8_t *block, uint32_t size, uint32_t channels, uint8_t *out) {
  uint32_t stride = channels < size ? channels : size;
  for (uint32_t c = 0; c < stride; c++) {
    uint32_t prevByte = 0;
    int32_t prevDelta = 0, k1 = 0, k2 = 0, k3 = 0, d1 = 0, d2 = 0, d3 = 0;
    uint32_t sums[7] = {};
    uint32_t count = 0;
    for (uint32_t i = c; i < size; i += stride) {
      d3 = d2;
      d2 = prevDelta - d1;
      d1 = prevDelta;
      uint32_t predicted =
          (static_cast<uint32_t>(8 * static_cast<int32_t>(prevByte) + k1 * d1 + k2 * d2 + k3 * d3) >> 3) & 0xFF;
      uint32_t value = block[i];
      uint32_t coded = (predicted - value) & 0xFF;
      *out++ = static_cast<uint8_t>(coded);
      // The byte difference is sign-extended to -128..127 before it feeds the next deltas.
      prevDelta = static_cast<int8_t>(value - prevByte);
      prevByte = value;
      int32_t d = static_cast<int8_t>(coded) * 8;
      sums[0] += static_cast<uint32_t>(d < 0 ? -d : d);
      sums[1] += static_cast<uint32_t>(Distance(d, d1));
      sums[2] += static_cast<uint32_t>(Distance(d, -d1));
      sums[3] += static_cast<uint32_t>(Distance(d, d2));
      sums[4] += static_cast<uint32_t>(Distance(d, -d2));
      sums[5] += static_cast<uint32_t>(Distance(d, d3));
      sums[6] += static_cast<uint32_t>(Distance(d, -d3));
      // The test is already true at count 0, so the first adjustment comes after the first sample
      // and the next after every further 32; each one clears all seven sums.
      if ((count & 31) == 0) {
        uint32_t best = 0;
        for (uint32_t j = 1; j < 7; j++)
          if (sums[j] < sums[best]) best = j;
        for (uint32_t &sum : sums) sum = 0;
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

}  // namespace

// Kinds numbered up to Ia64Branch take the code limit and all others the data limit, each one
// below its constant.
uint32_t MaxFilterBlock(uint32_t kind) {
  return kind <= Ia64Branch ? kMaxCodeFilterBlock - 1 : kMaxDataFilterBlock - 1;
}

bool FilterTransformer::Forward(const FilterParams &params, const uint8_t *block, uint32_t size,
                                uint64_t fileOffset, std::vector<uint8_t> &out) {
  if (size == 0 || size > MaxFilterBlock(params.kind)) return false;
  // X86 rewrites this copy in place. The other kinds overwrite all size bytes, since their strided
  // loops together cover every index.
  out.assign(block, block + size);
  switch (params.kind) {
    case X86Call:
    case X86CallJump:
      X86Forward(out.data(), size, static_cast<uint32_t>(fileOffset), params.kind == X86CallJump);
      break;
    case DeltaChannels:
      if (params.r0 == 0) return false;
      DeltaForward(block, size, params.r0, out.data());
      break;
    case RgbImage:
      // The RGB row width must be a positive multiple of 3, and the red position must be 0, 1 or
      // 2.
      if (params.r0 < 3 || params.r0 % 3 != 0 || params.r1 > 2) return false;
      RgbForward(block, size, params.r0, params.r1, out.data());
      break;
    case AudioPredict:
      if (params.r0 == 0) return false;
      AudioForward(block, size, params.r0, out.data());
      break;
    default:
      return false;
  }
  // A transform is accepted only when running the decoder's own transform on it gives the block
  // back exactly.
  return DecodesBack(params, out, block, size, fileOffset);
}

bool FilterTransformer::DecodesBack(const FilterParams &params, const std::vector<uint8_t> &coded,
                                    const uint8_t *block, uint32_t size, uint64_t fileOffset) {
  // Registers and global fields are loaded as for a decoder run: r[4] holds the size, r[6] the
  // position, r[7] the memory size. The result address is cleared before the run, and the result
  // is accepted only if the reported length equals size, the region ends below kVmMemorySize, and
  // its bytes match block.
  if (!vm.AllocateMemory()) return false;
  std::memcpy(vm.mem, coded.data(), size);
  uint32_t r[8] = {params.r0, params.r1, 0, kVmGlobalAddress, size, 0, static_cast<uint32_t>(fileOffset),
                   kVmMemorySize};
  uint8_t *global = vm.mem + kVmGlobalAddress;
  Store32(global + kVmGlobalBlockLength, size);
  Store32(global + kVmGlobalResultAddress, 0);
  RunStandardFilter(params.kind, vm.mem, r);
  uint32_t position = Load32(global + kVmGlobalResultAddress) & kVmMemoryMask;
  uint32_t length = Load32(global + kVmGlobalBlockLength) & kVmMemoryMask;
  return length == size && position + length < kVmMemorySize && std::memcmp(vm.mem + position, block, size) == 0;
}
