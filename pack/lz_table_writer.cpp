/*
 * Plans and writes the code-length header. CheapestSteps finds, by dynamic programming, the
 * least-cost sequence of bit-length symbols under given symbol prices. PlanTable feeds the
 * frequencies of that sequence into a bit-length code and plans again under that code's lengths.
 * WriteCodeLengths plans both the fresh form (against zero lengths) and the relative form (against
 * old) and writes the shorter one; CodeLengthsBits returns the same size without writing.
 */
#include "pack/lz_table_writer.h"

#include <vector>

#include "pack/huffman_lengths.h"

namespace {

// Marks a symbol without a code; the checks before each sum keep it from ever being added.
constexpr uint32_t kInfinite = 1u << 30;

struct LengthStep {
  uint8_t symbol;  // bit-length symbol 0..19
  uint8_t run;     // lengths it sets
};

// Symbol and extra bits of a run of r (3..138) repeats or zeros.
inline uint8_t RunSymbol(bool zeros, uint32_t r) { return static_cast<uint8_t>((zeros ? 18 : 16) + (r > 10)); }
// Runs of 3..10 use symbol 16 or 18 with 3 extra bits, runs of 11..138 use 17 or 19 with 7;
// WritePlan subtracts base 3 or 11.
inline uint32_t RunExtraBits(uint32_t r) { return r > 10 ? 7 : 3; }

// The cheapest sequence of bit-length symbols for lengths under the symbol prices
// (bits; kInfinite for symbols without a code). Runs never start at index 0 (a
// repeat there is corrupt) and never pass the end.
std::vector<LengthStep> CheapestSteps(const uint8_t *lengths, const uint8_t *old, const uint32_t *price) {
  const uint32_t n = kHuffTableSize;
  // cost[i] is the fewest bits that code lengths i..n-1, filled backwards from cost[n]=0.
  std::vector<uint32_t> cost(n + 1, kInfinite);
  std::vector<LengthStep> choice(n);
  cost[n] = 0;
  for (uint32_t i = n; i-- > 0;) {
    // A single step codes the difference modulo 16. Example: length 3 over old 5 gives 14; in the
    // fresh form old is zero, so the delta is the length itself.
    uint8_t delta = static_cast<uint8_t>((lengths[i] - old[i]) & 15);
    if (price[delta] < kInfinite && cost[i + 1] < kInfinite) {
      cost[i] = price[delta] + cost[i + 1];
      choice[i] = {delta, 1};
    }
    // Zero runs, and repeats of the length before i.
    for (int kind = 0; kind < 2; kind++) {
      bool zeros = kind == 0;
      // Runs set absolute lengths rather than differences. Zero runs start only at a zero length,
      // and repeats copy lengths[i-1], so none can start at index 0.
      if (zeros ? lengths[i] != 0 : i == 0)
        continue;
      uint8_t value = zeros ? 0 : lengths[i - 1];
      uint32_t r = 0;
      // Every run length from 3 up to the first differing length, the table's end or 138 is tried.
      while (r < 138 && i + r < n && lengths[i + r] == value) {
        r++;
        if (r < 3)
          continue;
        uint8_t sym = RunSymbol(zeros, r);
        if (price[sym] >= kInfinite || cost[i + r] >= kInfinite)
          continue;
        uint32_t c = price[sym] + RunExtraBits(r) + cost[i + r];
        if (c < cost[i]) {
          cost[i] = c;
          choice[i] = {sym, static_cast<uint8_t>(r)};
        }
      }
    }
  }
  std::vector<LengthStep> steps;
  // Follows the choices forward from 0, with each step's run jumping over the lengths it sets.
  for (uint32_t i = 0; i < n; i += choice[i].run)
    steps.push_back(choice[i]);
  return steps;
}

struct TablePlan {
  uint8_t bitLengths[kBitLenTableSize];
  std::vector<LengthStep> steps;
  uint32_t bits;
};

// A zero run of 3..17 costs 8 bits (15, then the count minus 2), a length of 15 costs 8 (15, then
// 0), and anything else costs 4.
uint32_t BitLengthHeaderBits(const uint8_t *bitLengths) {
  uint32_t bits = 0;
  for (uint32_t i = 0; i < kBitLenTableSize;) {
    uint32_t r = 0;
    while (bitLengths[i] == 0 && i + r < kBitLenTableSize && bitLengths[i + r] == 0 && r < 17)
      r++;
    if (r >= 3) {
      bits += 8;
      i += r;
      continue;
    }
    bits += bitLengths[i] == 15 ? 8 : 4;
    i++;
  }
  return bits;
}

// Two rounds: steps under flat prices give frequencies, their code gives prices for
// the final steps (which use only symbols that have a code).
TablePlan PlanTable(const uint8_t *lengths, const uint8_t *old) {
  // The first round uses flat prices of 4 bits, or 5 for run symbols. After the loop, price holds
  // the final code's lengths, so only coded symbols are chosen and bits is exact.
  TablePlan plan;
  uint32_t price[kBitLenTableSize];
  for (uint32_t s = 0; s < kBitLenTableSize; s++)
    price[s] = 4 + (s >= 16);
  plan.steps = CheapestSteps(lengths, old, price);
  for (int round = 0; round < 2; round++) {
    uint32_t freq[kBitLenTableSize] = {};
    for (const LengthStep &step : plan.steps)
      freq[step.symbol]++;
    BuildCodeLengths(freq, kBitLenTableSize, 15, plan.bitLengths);
    for (uint32_t s = 0; s < kBitLenTableSize; s++)
      price[s] = plan.bitLengths[s] != 0 ? plan.bitLengths[s] : kInfinite;
    plan.steps = CheapestSteps(lengths, old, price);
  }
  // The 2 counts the two flag bits.
  plan.bits = 2 + BitLengthHeaderBits(plan.bitLengths);
  for (const LengthStep &step : plan.steps) {
    plan.bits += price[step.symbol];
    if (step.symbol >= 16)
      plan.bits += RunExtraBits(step.run);
  }
  return plan;
}

void WritePlan(LzBitWriter &out, const TablePlan &plan, bool relative) {
  out.AlignToByte();
  out.Put(0, 1);  // an LZ block
  out.Put(relative ? 1 : 0, 1);
  const uint8_t *bl = plan.bitLengths;
  for (uint32_t i = 0; i < kBitLenTableSize;) {
    uint32_t r = 0;
    while (bl[i] == 0 && i + r < kBitLenTableSize && bl[i + r] == 0 && r < 17)
      r++;
    if (r >= 3) {
      out.Put(15, 4);
      out.Put(r - 2, 4);
      i += r;
      continue;
    }
    out.Put(bl[i], 4);
    if (bl[i] == 15)
      out.Put(0, 4);
    i++;
  }
  uint32_t codes[kBitLenTableSize];
  AssignCanonicalCodes(bl, kBitLenTableSize, codes);
  for (const LengthStep &step : plan.steps) {
    out.Put(codes[step.symbol], bl[step.symbol]);
    if (step.symbol >= 16) {
      uint32_t base = step.run > 10 ? 11 : 3;
      out.Put(step.run - base, static_cast<int>(RunExtraBits(step.run)));
    }
  }
}

// In the fresh form every delta equals the length itself.
const uint8_t kZeroLengths[kHuffTableSize] = {};

}  // namespace

void WriteCodeLengths(LzBitWriter &out, const uint8_t *lengths, const uint8_t *old) {
  TablePlan fresh = PlanTable(lengths, kZeroLengths);
  TablePlan relative = PlanTable(lengths, old);
  // On a tie the fresh form is written.
  if (relative.bits < fresh.bits)
    WritePlan(out, relative, true);
  else
    WritePlan(out, fresh, false);
}

uint32_t CodeLengthsBits(const uint8_t *lengths, const uint8_t *old) {
  uint32_t fresh = PlanTable(lengths, kZeroLengths).bits;
  uint32_t relative = PlanTable(lengths, old).bits;
  return fresh < relative ? fresh : relative;
}
