// The parser of the best level: instead of deciding byte by byte, it finds the
// cheapest way through a stretch of up to 4 KB, under the prices of the last block.
// Every position of the stretch is a node; a literal or any length of any candidate
// match (old distances with the history of the path that reaches the node, and the
// match finder's) is an edge priced in 1/16 bits. The cheapest path is then coded.
// A match of at least niceLength is taken at once and ends the stretch, which keeps
// long runs from costing a pass over every length.
#pragma once

#include <cstdint>
#include <vector>

#include "pack/lz_block_writer.h"
#include "pack/lz_match_finder.h"
#include "pack/lz_symbol_coder.h"

class LzOptimalParser {
 public:
  explicit LzOptimalParser(uint32_t niceLength);

  // Codes every byte from the finder's position to its end into writer, keeping
  // history in step with the decoder.
  void Parse(LzMatchFinder &finder, LzDistanceHistory &history, LzBlockWriter &writer);

 private:
  struct Node {
    uint32_t cost;
    uint32_t from;      // node the cheapest edge comes from
    uint32_t length;    // 0: a literal
    uint32_t distance;
    LzDistanceHistory history;  // after the edge (set when the node is expanded)
  };

  // Finds the cheapest path over [pos, pos + count) and codes it; returns the
  // number of bytes coded (all count, or up to and with a long match).
  uint32_t ParseStretch(LzMatchFinder &finder, LzDistanceHistory &history, LzBlockWriter &writer,
                        uint32_t count);
  void Relax(uint32_t from, uint32_t to, uint32_t cost, uint32_t length, uint32_t distance);
  void CodePath(uint32_t last, const uint8_t *data, LzDistanceHistory &history, LzBlockWriter &writer);

  uint32_t niceLength;
  uint32_t stretchStart = 0;  // finder position of node 0
  std::vector<Node> nodes;
  std::vector<uint32_t> path;
};
