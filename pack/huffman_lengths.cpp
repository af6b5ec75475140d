#include "pack/huffman_lengths.h"

#include <algorithm>
#include <vector>

namespace {

struct Node {
  uint64_t weight;
  int parent;
};

// Optimal (unlimited) depths of the leaves, whose weights are sorted ascending: the
// two-queue construction, leaves in nodes[0..n), inner nodes after them.
int TreeDepths(const std::vector<uint64_t> &sortedWeights, std::vector<int> &depths) {
  size_t n = sortedWeights.size();
  std::vector<Node> nodes(2 * n - 1);
  for (size_t i = 0; i < n; i++)
    nodes[i] = {sortedWeights[i], -1};
  size_t nextLeaf = 0, nextInner = n, end = n;
  auto takeSmallest = [&]() {
    if (nextLeaf < n && (nextInner >= end || nodes[nextLeaf].weight <= nodes[nextInner].weight))
      return nextLeaf++;
    return nextInner++;
  };
  for (; end < 2 * n - 1; end++) {
    size_t a = takeSmallest();
    size_t b = takeSmallest();
    nodes[end] = {nodes[a].weight + nodes[b].weight, -1};
    nodes[a].parent = nodes[b].parent = static_cast<int>(end);
  }
  // Parents come after their children: walk down from the root.
  std::vector<int> depth(2 * n - 1, 0);
  int maxDepth = 0;
  for (size_t i = 2 * n - 1; i-- > 0;) {
    if (nodes[i].parent >= 0)
      depth[i] = depth[nodes[i].parent] + 1;
    if (i < n)
      maxDepth = std::max(maxDepth, depth[i]);
  }
  depths.assign(depth.begin(), depth.begin() + n);
  return maxDepth;
}

}  // namespace

// Lengths over the limit are rare (they need frequencies spread like a Fibonacci
// series); halving the weights until the tree fits costs a fraction of a percent
// in those cases and nothing otherwise.
void BuildCodeLengths(const uint32_t *freqs, size_t count, int maxLength, uint8_t *lengths) {
  std::vector<size_t> used;
  for (size_t i = 0; i < count; i++) {
    lengths[i] = 0;
    if (freqs[i] != 0)
      used.push_back(i);
  }
  if (used.empty())
    return;
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    return;
  }
  std::stable_sort(used.begin(), used.end(), [&](size_t a, size_t b) { return freqs[a] < freqs[b]; });
  std::vector<uint64_t> weights(used.size());
  for (size_t i = 0; i < used.size(); i++)
    weights[i] = freqs[used[i]];
  std::vector<int> depths;
  while (TreeDepths(weights, depths) > maxLength) {
    for (uint64_t &w : weights)
      w = (w >> 1) | 1;
  }
  for (size_t i = 0; i < used.size(); i++)
    lengths[used[i]] = static_cast<uint8_t>(depths[i]);
}

void AssignCanonicalCodes(const uint8_t *lengths, size_t count, uint32_t *codes) {
  uint32_t next = 0;
  for (int len = 1; len <= 15; len++) {
    for (size_t s = 0; s < count; s++) {
      if (lengths[s] == len)
        codes[s] = next++;
    }
    next <<= 1;
  }
  for (size_t s = 0; s < count; s++) {
    if (lengths[s] == 0)
      codes[s] = 0;
  }
}
