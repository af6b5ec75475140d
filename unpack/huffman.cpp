// Building the Huffman decode tables: canonical codes assigned in order of length and,
// within a length, in order of symbol; then the quick lookup table from the exact rule.
#include "unpack/huffman.h"

#include "platform/strings.h"

namespace {

// Fills the quick table. The exact rule's code length L grows with the input bits
// (decodeLen is non-decreasing), so one pass over the prefixes in order finds, for
// each prefix, L of its smallest input; the prefix gets an entry when its largest
// input has the same L and L fits in the prefix. Then all inputs with the prefix
// share their top L bits, hence the symbol, which is computed by the rule's own
// formula for the smallest input (L already known), so that the clamp of positions is
// kept.
void MakeQuickTable(DecodeTable *table) {
  const uint32 shift = 16 - kQuickBits;
  uint32 len = 1;
  for (uint32 prefix = 0; prefix < (1u << kQuickBits); prefix++) {
    uint32 lowest = prefix << shift;
    uint32 highest = lowest | ((1u << shift) - 2);  // the rule clears bit 0
    while (len < 15 && lowest >= table->decodeLen[len]) len++;
    bool sameLength = len < 15 && highest < table->decodeLen[len];
    if (len > kQuickBits || !sameLength) {
      table->quickSymbol[prefix] = 0;
      continue;
    }
    // DecodeBits(lowest) with its search for L already done: len is that L.
    uint32 pos = table->decodePos[len] + ((lowest - table->decodeLen[len - 1]) >> (16 - len));
    if (pos >= table->maxNum) pos = 0;
    table->quickSymbol[prefix] = static_cast<uint16>(table->decodeNum[pos] << 4 | len);
  }
}

}  // namespace

void MakeDecodeTables(const byte *lengths, DecodeTable *table, uint32 size) {
  uint32 lenCount[16] = {};
  for (uint32 i = 0; i < size; i++) lenCount[lengths[i] & 15]++;
  lenCount[0] = 0;
  MemSet(table->decodeNum, 0, sizeof(table->decodeNum));

  table->decodeLen[0] = 0;
  table->decodePos[0] = 0;
  uint32 next[16];
  next[0] = 0;
  uint32 n = 0;
  for (uint32 len = 1; len < 16; len++) {
    n = 2 * (n + lenCount[len]);
    uint32 limit = n << (15 - len);
    table->decodeLen[len] = limit > 0xFFFF ? 0xFFFF : limit;
    table->decodePos[len] = table->decodePos[len - 1] + lenCount[len - 1];
    next[len] = table->decodePos[len];
  }
  for (uint32 symbol = 0; symbol < size; symbol++) {
    uint32 len = lengths[symbol] & 15;
    if (len != 0) table->decodeNum[next[len]++] = static_cast<uint16>(symbol);
  }
  table->maxNum = size;
  MakeQuickTable(table);
}
