// SPDX-License-Identifier: GPL-3.0-or-later
// A tree as the dendrogram draws it: rooted, each node at its distance from
// the root along the branches, the leaves in rows in the order of a walk
// from the root, each inner node midway between its first and last child.
//
// A UPGMA tree, and a neighbour-joining tree rooted on its outgroup, are
// drawn as built. An unrooted neighbour-joining tree is rooted for display
// at the midpoint of its longest path between two leaves. Its support
// belongs to the branches (the splits they make): where rooting turns a
// branch around, the support goes with the branch to the node now below it;
// the two branches that meet at the new root are one branch of the tree and
// carry its support once, on the side that carried it as built.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/trees/tree.h"

namespace velmora::ui {

class DisplayTree {
 public:
  struct Node {
    int32_t parent = -1;
    std::vector<int32_t> children;  // in the order drawn, top to bottom
    double x = 0;                   // the distance from the root along the branches
    double y = 0;                   // in rows: leaf row k at k
    int32_t firstRow = 0;           // the rows of the leaves below
    int32_t lastRow = 0;
    double leastX = 0;              // the least and largest x at or below the node
    double farthestX = 0;
    double branchLength = 0;  // to the parent
    int32_t support = -1;     // of the branch above; -1: none
  };

  // `tree` as a UPGMA tree (`upgma`: its heights place the nodes) or a
  // neighbour-joining tree, rooted at the midpoint when it is unrooted.
  DisplayTree(const trees::Tree& tree, bool upgma);

  // Nodes 0..leafCount-1 are the tree's leaves and the inner nodes keep the
  // tree's numbers; a root put on a branch for display comes last.
  const std::vector<Node>& nodes() const { return m_nodes; }
  const Node& node(int32_t index) const { return m_nodes[static_cast<std::size_t>(index)]; }
  int32_t root() const { return m_root; }
  int32_t leafCount() const { return m_leafCount; }
  bool isLeaf(int32_t index) const { return index < m_leafCount; }
  // Whether the root was put at the midpoint for display.
  bool midpointRooted() const { return m_midpoint; }
  // Returns the leaf drawn in row `row`.
  int32_t leafAtRow(int32_t row) const { return m_leafAtRow[static_cast<std::size_t>(row)]; }
  // Returns the leaves below `index` (itself for a leaf), in the order drawn.
  std::vector<int32_t> leavesBelow(int32_t index) const;
  // Returns the least and largest x of the tree (branches may be negative).
  double leastX() const { return node(m_root).leastX; }
  double farthestX() const { return node(m_root).farthestX; }

 private:
  // Roots the unrooted tree of `m_nodes` (as built, rooted at its trichotomy)
  // at the midpoint of its longest path.
  void rootAtMidpoint();
  // Orders the children, places the nodes and numbers the rows from m_root.
  void layOut(const trees::Tree& tree, bool upgma);

  std::vector<Node> m_nodes;
  std::vector<int32_t> m_leafAtRow;
  int32_t m_root = -1;
  int32_t m_leafCount = 0;
  bool m_midpoint = false;
};

}  // namespace velmora::ui
