// The parser of the LZ encoder: walks the bytes the match finder holds and decides,
// position by position, between a literal and a match, weighing each candidate by
// the bits it saves under the prices of the last block. Candidates are the four old
// distances (whose matches cost least), the repeat of the last match, and what the
// match finder offers. A match is put off when one starting a byte or two later
// saves more (lazy matching, one or two steps by level).
#pragma once

#include <cstdint>

#include "pack/lz_block_writer.h"
#include "pack/lz_match_finder.h"
#include "pack/lz_symbol_coder.h"

struct ParserParams {
  int lazySteps;        // 0 greedy, 1 or 2
  uint32_t lazyLength;  // a match this long is taken without looking further
};

class LzParser {
 public:
  explicit LzParser(const ParserParams &params) : params(params) {}

  // Codes every byte from the finder's position to its end into writer, keeping
  // history in step with the decoder.
  void Parse(LzMatchFinder &finder, LzDistanceHistory &history, LzBlockWriter &writer);

 private:
  struct Choice {
    uint32_t length = 0;
    uint32_t distance = 0;
    int32_t gain = 0;  // 1/16 bits saved against literals
  };
  struct Candidates {
    int count = 0;
    LzMatch match[LzMatchFinder::kMaxCandidates];
  };

  Choice Evaluate(LzMatchFinder &finder, const LzDistanceHistory &history, const LzPrices &prices, uint32_t pos);

  ParserParams params;
  // Finder results of the positions searched ahead of the parse (lazy matching).
  Candidates lookahead[4];
};
