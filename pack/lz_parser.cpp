#include "pack/lz_parser.h"

#include <algorithm>

// Finder results are kept per position so that a look ahead is never searched twice
// (each position enters the hash chains once); gains are computed anew from them
// because the distance history changes with every match.
LzParser::Choice LzParser::Evaluate(LzMatchFinder &finder, const LzDistanceHistory &history,
                                    const LzPrices &prices, uint32_t pos) {
  uint32_t maxLength = std::min(kLzMaxMatch, finder.End() - pos);
  const uint8_t *here = finder.Data() + pos;
  Choice best;
  // What the bytes of a match would cost as literals: their own prices for the first
  // 32 (summed as far as asked), the average literal beyond.
  uint32_t literalSum = 0, literalCount = 0;
  auto literalPrice = [&](uint32_t length) {
    while (literalCount < length && literalCount < 32)
      literalSum += prices.Literal(here[literalCount++]);
    return literalSum + (length - literalCount) * prices.averageLiteral;
  };
  auto consider = [&](uint32_t length, uint32_t distance) {
    if (!CanCode(history, length, distance))
      return;
    int32_t gain = static_cast<int32_t>(literalPrice(length)) -
                   static_cast<int32_t>(prices.Match(history, length, distance));
    if (gain > best.gain || (gain == best.gain && length > best.length))
      best = {length, distance, gain};
  };
  for (uint32_t distance : history.oldDist) {
    // Most old distances do not match at all: two bytes tell.
    if (distance == 0 || distance > pos || maxLength < 2 || here[0] != here[-static_cast<int64_t>(distance)] ||
        here[1] != here[1 - static_cast<int64_t>(distance)])
      continue;
    uint32_t length = finder.MatchLength(pos, distance, maxLength);
    if (length >= 2)
      consider(length, distance);
    if (distance == history.lastDist && history.lastLength != 0 && length >= history.lastLength)
      consider(history.lastLength, distance);
  }
  Candidates &c = lookahead[pos & 3];
  if (pos == finder.Position())
    c.count = finder.FindMatches(c.match);
  for (int i = 0; i < c.count; i++)
    consider(c.match[i].length, c.match[i].distance);
  return best;
}

void LzParser::Parse(LzMatchFinder &finder, LzDistanceHistory &history, LzBlockWriter &writer) {
  const uint8_t *data = finder.Data();
  uint32_t end = finder.End();
  uint32_t pos = finder.Position();
  while (pos < end) {
    const LzPrices &prices = writer.Prices();
    Choice current = Evaluate(finder, history, prices, pos);
    bool later = false;
    for (int step = 1; step <= params.lazySteps && current.gain > 0; step++) {
      if (current.length >= params.lazyLength || pos + step >= end)
        break;
      Choice next = Evaluate(finder, history, prices, pos + step);
      int32_t margin = step == 1 ? 0 : static_cast<int32_t>(prices.Literal(data[pos + 1]));
      if (next.gain > current.gain + margin) {
        later = true;
        break;
      }
    }
    if (current.gain <= 0 || later) {
      writer.Add(LiteralSymbol(data[pos]));
      pos++;
      continue;
    }
    writer.Add(CodeMatch(history, current.length, current.distance));
    pos += current.length;
    if (finder.Position() < pos)
      finder.Skip(pos - finder.Position());
  }
}
