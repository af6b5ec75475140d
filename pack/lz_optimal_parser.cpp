/*
 * Codes the match finder's pending bytes one stretch at a time. Parse cuts them into stretches of
 * at most kStretch positions. ParseStretch searches each position in order and relaxes its literal
 * and match edges forward into nodes, each holding the cheapest cost, the edge that reached it and
 * the distance history after that edge. CodePath follows the from links back from the last node
 * and writes the edges in order, updating the caller's history as the decoder would.
 */
#include "pack/lz_optimal_parser.h"

#include <algorithm>

namespace {

// Nodes number kStretch + kLzMaxMatch + 1, so a match edge from the stretch's last node still
// lands inside.
constexpr uint32_t kStretch = 4096;
constexpr uint32_t kUnreached = UINT32_MAX;

}  // namespace

LzOptimalParser::LzOptimalParser(uint32_t niceLength)
    : niceLength(niceLength), nodes(kStretch + kLzMaxMatch + 1) {}

void LzOptimalParser::Relax(uint32_t from, uint32_t to, uint32_t cost, uint32_t length, uint32_t distance) {
  Node &n = nodes[to];
  // Strictly cheaper only, so on a tie the edge relaxed first stays.
  if (cost < n.cost) {
    n.cost = cost;
    n.from = from;
    n.length = length;
    n.distance = distance;
  }
}

void LzOptimalParser::Parse(LzMatchFinder &finder, LzDistanceHistory &history, LzBlockWriter &writer) {
  while (finder.Position() < finder.End()) {
    // Each stretch leaves the finder further on, so 10000 bytes without long matches are parsed as
    // 4096, 4096 and 1808.
    uint32_t count = std::min(kStretch, finder.End() - finder.Position());
    ParseStretch(finder, history, writer, count);
  }
}

uint32_t LzOptimalParser::ParseStretch(LzMatchFinder &finder, LzDistanceHistory &history, LzBlockWriter &writer,
                                       uint32_t count) {
  const LzPrices &prices = writer.Prices();
  const uint8_t *data = finder.Data();
  uint32_t start = finder.Position();
  stretchStart = start;
  // Clears every node an edge from this stretch can reach: up to count - 1 + kLzMaxMatch.
  for (uint32_t i = 0; i <= count + kLzMaxMatch; i++)
    nodes[i].cost = kUnreached;
  nodes[0] = {0, 0, 0, 0, history};
  LzMatch candidates[LzMatchFinder::kMaxCandidates];

  for (uint32_t i = 0; i < count; i++) {
    Node &node = nodes[i];
    // Edges only go forward and nodes are expanded in order, so node i's cheapest edge and its
    // source's history are final here.
    if (i > 0) {
      // The node's history: its edge applied to the history of the node it comes from.
      node.history = nodes[node.from].history;
      if (node.length != 0)
        CodeMatch(node.history, node.length, node.distance);
    }
    const LzDistanceHistory &h = node.history;
    uint32_t pos = start + i;
    uint32_t maxLength = std::min(kLzMaxMatch, finder.End() - pos);
    int found = finder.FindMatches(candidates);
    Relax(i, i + 1, node.cost + prices.Literal(data[pos]), 0, 0);

    // A long match is taken at once: the path so far is coded, then the match.
    uint32_t longLength = 0, longDistance = 0;
    for (int r = 0; r < 4; r++) {
      uint32_t distance = h.oldDist[r];
      // A distance is priced only at the slot OldDistanceIndex gives it.
      if (distance == 0 || distance > pos || OldDistanceIndex(h, distance) != r)
        continue;
      uint32_t length = finder.MatchLength(pos, distance, maxLength);
      if (length >= niceLength && length > longLength) {
        longLength = length;
        longDistance = distance;
      }
      // Prices of the old-distance symbol by length, inline: this loop runs for
      // every length of every old distance at every position.
      uint32_t base = node.cost + prices.main[kSymbolOldDistance + r];
      for (uint32_t l = 2; l <= length; l++) {
        int slot = LengthSlot(l - 2);
        Relax(i, i + l, base + prices.rep[slot] + 16u * kLzTables.lengthBits[slot], l, distance);
      }
      if (distance == h.lastDist && h.lastLength != 0 && h.lastLength <= length)
        Relax(i, i + h.lastLength, node.cost + prices.main[kSymbolRepeat], h.lastLength, distance);
    }
    // Candidates grow in length, so each one prices only lengths past the previous one's: 3 at 100
    // then 7 at 5000 gives lengths 4 to 7 for the second.
    uint32_t shorter = 1;
    for (int c = 0; c < found; c++) {
      const LzMatch &m = candidates[c];
      if (m.length >= niceLength && longLength == 0) {
        longLength = m.length;
        longDistance = m.distance;
      }
      // Still raises shorter, so later candidates do not price these lengths again.
      if (OldDistanceIndex(h, m.distance) >= 0) {
        shorter = m.length;
        continue;  // priced above
      }
      uint32_t l = shorter + 1;
      // A length-2 match is priced only for distances up to 256.
      if (l == 2) {
        if (m.distance <= 256)
          Relax(i, i + 2, node.cost + prices.Match(h, 2, m.distance), 2, m.distance);
        l = 3;
      }
      uint32_t minLength = MinFullLength(m.distance);
      l = std::max(l, minLength);
      if (l <= m.length) {
        // The distance part of a full match is the same for every length.
        uint32_t distancePart = prices.Match(h, minLength, m.distance) - prices.main[kSymbolFullMatch];
        for (; l <= m.length; l++) {
          int slot = LengthSlot(l - minLength);
          Relax(i, i + l,
                node.cost + distancePart + prices.main[kSymbolFullMatch + slot] + 16u * kLzTables.lengthBits[slot],
                l, m.distance);
        }
      }
      shorter = m.length;
    }
    // The finder already stands at pos + 1, so Skip inserts the remaining longLength - 1
    // positions.
    if (longLength != 0 && CanCode(h, longLength, longDistance)) {
      CodePath(i, data, history, writer);
      writer.Add(CodeMatch(history, longLength, longDistance));
      finder.Skip(start + i + longLength - finder.Position());
      return i + longLength;
    }
  }
  // Paths that overshoot node count are dropped; the stretch ends exactly at count.
  CodePath(count, data, history, writer);
  return count;
}

// Codes the cheapest path from node 0 to node last, updating history as it goes.
void LzOptimalParser::CodePath(uint32_t last, const uint8_t *data, LzDistanceHistory &history,
                               LzBlockWriter &writer) {
  path.clear();
  // The path is gathered backwards through from links, then written in reverse.
  for (uint32_t n = last; n != 0; n = nodes[n].from)
    path.push_back(n);
  for (size_t k = path.size(); k-- > 0;) {
    const Node &n = nodes[path[k]];
    if (n.length == 0)
      writer.Add(LiteralSymbol(data[stretchStart + n.from]));
    else
      writer.Add(CodeMatch(history, n.length, n.distance));
  }
}
