// SPDX-License-Identifier: GPL-3.0-or-later
// A tree as the builders make it and every printed or drawn form reads it.
//
// Nodes 0..leafCount-1 are the leaves, in the order of the distance matrix;
// the inner nodes follow. A UPGMA tree is rooted and every node has its
// height (half the average distance at which its clusters merged; leaves at
// 0, and a merge of negative distances, which populations may have, below
// 0). A neighbour-joining tree is unrooted: its root is the basal
// trichotomy, with `rooted` false, or, rooted on an outgroup's branch, a
// node whose branch to the outgroup keeps the whole length and whose branch
// to the rest has length 0. Children stand in the order of their smallest leaf.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::trees {

struct TreeNode {
  int32_t parent = -1;            // -1 at the root
  std::vector<int32_t> children;  // none at a leaf
  double branchLength = 0;        // to the parent; 0 at the root
  double height = 0;              // UPGMA only: the height the node stands at
  int32_t smallestLeaf = 0;       // the smallest leaf at or below the node
  int32_t support = -1;           // bootstrap support in percent; -1: none
};

struct Tree {
  int32_t leafCount = 0;
  std::vector<TreeNode> nodes;
  int32_t root = -1;
  bool rooted = true;

  bool isLeaf(int32_t node) const { return node < leafCount; }
};

// Sets every node's smallest leaf and orders every node's children by it.
void orderChildren(Tree& tree);

// Returns the nodes parents first, children in their order (the order a
// drawing or the Newick text visits them).
std::vector<int32_t> preorder(const Tree& tree);

// Roots the unrooted `tree` on the branch to leaf `outgroup`: a new root
// with the outgroup (its whole branch length) and the rest (length 0).
void rootOnLeafBranch(Tree& tree, int32_t outgroup);

// Sets every negative branch length to 0; returns how many there were.
int32_t zeroNegativeLengths(Tree& tree);

// Returns the leaves below `node` (itself for a leaf), ascending.
std::vector<int32_t> leavesBelow(const Tree& tree, int32_t node);

}  // namespace velmora::trees
