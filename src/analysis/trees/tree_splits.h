// SPDX-License-Identifier: GPL-3.0-or-later
// The clades and splits of a tree as sets of leaves (bitsets), and the
// support they get from the trees of bootstrap replicates.
//
// A UPGMA tree is rooted: each inner node stands for its clade, the leaves
// below it. A neighbour-joining tree is unrooted: each branch stands for the
// split it makes, taken as the side without leaf 0, so that the support
// belongs to the split wherever the tree is drawn rooted.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "analysis/trees/tree.h"

namespace velmora::trees {

class TreeSplits {
 public:
  // The clades (`unrooted` false) or the splits (true) of the inner nodes of
  // `tree` below its root.
  TreeSplits(const Tree& tree, bool unrooted);

  // Returns the nodes of `tree` whose clade or split is among those of `other`
  // (a tree of the same leaves, taken the same way).
  std::vector<int32_t> nodesFoundIn(const TreeSplits& other) const;

  // Returns how many clades or splits there are.
  std::size_t size() const { return m_nodeOf.size(); }

 private:
  struct Key {
    const uint64_t* words;
    int32_t wordCount;
    bool operator==(const Key& other) const;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  int32_t m_words = 0;
  std::vector<uint64_t> m_sets;                         // one set per inner node
  std::unordered_map<Key, int32_t, KeyHash> m_nodeOf;  // set -> node of the tree
};

// Returns 100 * count / replicates rounded half up (replicates > 0).
int32_t supportPercent(int64_t count, int64_t replicates);

// Sets the support of the inner nodes below the root from `counts` (per
// node, the replicates that have its clade or split); the root and a node
// whose branch has length 0 carry none.
void assignSupport(Tree& tree, const std::vector<int64_t>& counts, int64_t replicates);

}  // namespace velmora::trees
