// The folding way of CRC-32: on x86 processors with the carry-less multiply
// instruction, four 128-bit lanes of data are folded forward 64 bytes per step
// (each lane multiplied by x^512 modulo P and added to the next 64 bytes), then
// folded into one lane, reduced to 64 bits and brought to the 32-bit register by a
// Barrett reduction. Only this file's folding function uses instructions beyond the
// baseline of the build (target attribute), and Crc32 calls it only after CPUID has
// shown them; every other function stays runnable on any x86 processor.
//
// Measured with bench_crc32 on the development machine (x86-64, 64 KB pieces): about
// 13 GB/s, against 2.0 GB/s for the eight tables and 5.4 GB/s for zlib's crc32.
#include "platform/crc32.h"
#include "platform/crc32_fold_constants.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

bool Crc32FoldingSupported() {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
    return false;
  return (ecx & bit_PCLMUL) != 0 && (ecx & bit_SSE4_1) != 0;
}

// 32-bit Windows promises only 4-byte stack alignment; the function may keep
// 16-byte vectors on its stack, so it aligns the stack itself there.
#if defined(__i386__)
#define ZOX_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define ZOX_ALIGN_STACK
#endif

// Folds size bytes (a multiple of 16, at least 64) into the register.
__attribute__((target("pclmul,sse4.1"))) ZOX_ALIGN_STACK static uint32 FoldBlocks(
    uint32 crc, const byte *p, size_t size) {
  const __m128i fold512 = _mm_set_epi64x(static_cast<long long>(kCrcFold512Low),
                                         static_cast<long long>(kCrcFold512High));
  const __m128i fold128 = _mm_set_epi64x(static_cast<long long>(kCrcFold128Low),
                                         static_cast<long long>(kCrcFold128High));
  const __m128i fold64 = _mm_set_epi64x(0, static_cast<long long>(kCrcFold64));
  const __m128i barrett = _mm_set_epi64x(static_cast<long long>(kCrcBarrettMu),
                                         static_cast<long long>(kCrcPolyReflected));
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);

  const __m128i *in = reinterpret_cast<const __m128i *>(p);
  __m128i x1 = _mm_xor_si128(_mm_loadu_si128(in), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = _mm_loadu_si128(in + 1);
  __m128i x3 = _mm_loadu_si128(in + 2);
  __m128i x4 = _mm_loadu_si128(in + 3);
  in += 4;
  size -= 64;

  for (; size >= 64; size -= 64, in += 4) {
    __m128i y1 = _mm_clmulepi64_si128(x1, fold512, 0x00);
    __m128i y2 = _mm_clmulepi64_si128(x2, fold512, 0x00);
    __m128i y3 = _mm_clmulepi64_si128(x3, fold512, 0x00);
    __m128i y4 = _mm_clmulepi64_si128(x4, fold512, 0x00);
    x1 = _mm_clmulepi64_si128(x1, fold512, 0x11);
    x2 = _mm_clmulepi64_si128(x2, fold512, 0x11);
    x3 = _mm_clmulepi64_si128(x3, fold512, 0x11);
    x4 = _mm_clmulepi64_si128(x4, fold512, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, y1), _mm_loadu_si128(in));
    x2 = _mm_xor_si128(_mm_xor_si128(x2, y2), _mm_loadu_si128(in + 1));
    x3 = _mm_xor_si128(_mm_xor_si128(x3, y3), _mm_loadu_si128(in + 2));
    x4 = _mm_xor_si128(_mm_xor_si128(x4, y4), _mm_loadu_si128(in + 3));
  }

  // Four lanes into one, then the remaining 16-byte blocks.
  __m128i next[3] = {x2, x3, x4};
  for (int i = 0; i < 3; i++) {
    __m128i low = _mm_clmulepi64_si128(x1, fold128, 0x00);
    x1 = _mm_clmulepi64_si128(x1, fold128, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, low), next[i]);
  }
  for (; size >= 16; size -= 16, in++) {
    __m128i low = _mm_clmulepi64_si128(x1, fold128, 0x00);
    x1 = _mm_clmulepi64_si128(x1, fold128, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, low), _mm_loadu_si128(in));
  }

  // 128 bits to 96, 96 to 64.
  __m128i t = _mm_clmulepi64_si128(x1, fold128, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  t = _mm_srli_si128(x1, 4);
  x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), fold64, 0x00);
  x1 = _mm_xor_si128(x1, t);

  // Barrett: the quotient from mu, then the remainder through P.
  t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return static_cast<uint32>(_mm_extract_epi32(x1, 1));
}

uint32 Crc32Folding(uint32 crc, const void *data, size_t size) {
  const byte *p = static_cast<const byte *>(data);
  if (size < 64)
    return Crc32Portable(crc, p, size);
  size_t folded = size & ~static_cast<size_t>(15);
  crc = FoldBlocks(crc, p, folded);
  return Crc32Portable(crc, p + folded, size - folded);
}

#else  // not x86: the tables only

bool Crc32FoldingSupported() {
  return false;
}

uint32 Crc32Folding(uint32 crc, const void *data, size_t size) {
  return Crc32Portable(crc, data, size);
}

#endif
