// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/tree_splits.h"

#include <algorithm>
#include <cstring>

namespace velmora::trees {

// Compares the bits, not the pointers, so sets held by two different TreeSplits match when they
// contain the same leaves. A key only borrows its words from m_sets, which must therefore not be
// reallocated while the map holds keys.
bool TreeSplits::Key::operator==(const Key& other) const {
  return wordCount == other.wordCount && std::memcmp(words, other.words, sizeof(uint64_t) * wordCount) == 0;
}

std::size_t TreeSplits::KeyHash::operator()(const Key& key) const {
  uint64_t hash = 0x9E3779B97F4A7C15ull;
  for (int32_t w = 0; w < key.wordCount; ++w) {
    hash ^= key.words[w] + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  }
  return static_cast<std::size_t>(hash);
}

// The sets are built in two passes: the first fills them from the leaves upwards, the second flips
// them where needed and enters them in the map. One word holds 64 leaves, so 65 leaves take (65 +
// 63) / 64 = 2 words.
TreeSplits::TreeSplits(const Tree& tree, bool unrooted) : m_words((tree.leafCount + 63) / 64) {
  const std::size_t words = static_cast<std::size_t>(m_words);
  const std::vector<int32_t> order = preorder(tree);
  // Inner nodes get rows of sets; leaves are single bits and need none.
  std::vector<int32_t> rowOf(tree.nodes.size(), -1);
  int32_t rows = 0;
  for (int32_t node : order) {
    if (!tree.isLeaf(node)) rowOf[static_cast<std::size_t>(node)] = rows++;
  }
  // Sized once for all rows, before a Key takes a pointer into it.
  m_sets.assign(static_cast<std::size_t>(rows) * words, 0);
  // Reverse preorder reaches children before their parent, so a child's set is complete when it is
  // merged here.
  for (auto node = order.rbegin(); node != order.rend(); ++node) {
    if (tree.isLeaf(*node)) continue;
    uint64_t* set = m_sets.data() + static_cast<std::size_t>(rowOf[static_cast<std::size_t>(*node)]) * words;
    for (int32_t child : tree.nodes[static_cast<std::size_t>(*node)].children) {
      if (tree.isLeaf(child)) {
        // Leaf 70 is bit 6 of word 1: 70 >> 6 = 1 and 70 & 63 = 6.
        set[child >> 6] |= uint64_t{1} << (child & 63);
      } else {
        const uint64_t* childSet = m_sets.data() + static_cast<std::size_t>(rowOf[static_cast<std::size_t>(child)]) * words;
        for (std::size_t w = 0; w < words; ++w) set[w] |= childSet[w];
      }
    }
  }
  const int32_t spare = m_words * 64 - tree.leafCount;
  const uint64_t lastMask = spare == 0 ? ~uint64_t{0} : (~uint64_t{0} >> spare);
  m_nodeOf.reserve(static_cast<std::size_t>(rows));
  for (int32_t node : order) {
    if (tree.isLeaf(node) || node == tree.root) continue;
    uint64_t* set = m_sets.data() + static_cast<std::size_t>(rowOf[static_cast<std::size_t>(node)]) * words;
    // Bit 0 is leaf 0. With 5 leaves the side {0, 1} is stored as {2, 3, 4}. Flipping waits for
    // this second pass because the unions above need the sets as they were.
    if (unrooted && (set[0] & 1) != 0) {
      for (std::size_t w = 0; w < words; ++w) set[w] = ~set[w];
      // The complement also sets the bits past the last leaf; left set, they would keep equal
      // splits from matching.
      set[words - 1] &= lastMask;
    }
    // Both branches below a root on a branch make the one split; the first keeps it.
    m_nodeOf.emplace(Key{set, m_words}, node);
  }
}

// The nodes come in the map's iteration order, which is unspecified.
std::vector<int32_t> TreeSplits::nodesFoundIn(const TreeSplits& other) const {
  std::vector<int32_t> nodes;
  for (const auto& [key, node] : m_nodeOf) {
    if (other.m_nodeOf.count(key) != 0) nodes.push_back(node);
  }
  return nodes;
}

int32_t supportPercent(int64_t count, int64_t replicates) {
  // Adding half the divisor before the integer division rounds half up: 3 of 8 gives (600 + 8) /
  // 16 = 38 for 37.5.
  return static_cast<int32_t>((200 * count + replicates) / (2 * replicates));
}

void assignSupport(Tree& tree, const std::vector<int64_t>& counts, int64_t replicates) {
  for (int32_t node = tree.leafCount; node < static_cast<int32_t>(tree.nodes.size()); ++node) {
    TreeNode& current = tree.nodes[static_cast<std::size_t>(node)];
    // Cleared first, so a skipped node does not keep an earlier value. With no replicates `counts`
    // is not read and nothing is divided by 0.
    current.support = -1;
    if (node == tree.root || current.branchLength == 0 || replicates <= 0) continue;
    current.support = supportPercent(counts[static_cast<std::size_t>(node)], replicates);
  }
}

}  // namespace velmora::trees
