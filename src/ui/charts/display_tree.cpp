// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/display_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::ui {

namespace {

// Returns the nodes parents first, children in their order (no recursion:
// a caterpillar of 32767 leaves is as deep).
std::vector<int32_t> preorderOf(const std::vector<DisplayTree::Node>& nodes, int32_t root) {
  std::vector<int32_t> order;
  order.reserve(nodes.size());
  std::vector<int32_t> pending{root};
  while (!pending.empty()) {
    const int32_t node = pending.back();
    pending.pop_back();
    order.push_back(node);
    const std::vector<int32_t>& children = nodes[static_cast<std::size_t>(node)].children;
    // Children go on the stack last to first, so the first child is popped next and its whole
    // subtree is listed before its sibling: children a, b, c come out as a with all below it, then
    // b, then c.
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
  }
  return order;
}

}  // namespace

DisplayTree::DisplayTree(const trees::Tree& tree, bool upgma) : m_root(tree.root), m_leafCount(tree.leafCount) {
  // Nodes are copied index for index, so index k means the same node here and in `tree`; layOut
  // relies on this when it reads the heights.
  m_nodes.resize(tree.nodes.size());
  for (std::size_t k = 0; k < tree.nodes.size(); ++k) {
    const trees::TreeNode& built = tree.nodes[k];
    Node& node = m_nodes[k];
    node.parent = built.parent;
    node.children = built.children;
    node.branchLength = built.branchLength;
    node.support = built.support;
  }
  // A UPGMA tree must not get here: rooting may append a node that has no entry in `tree.nodes`,
  // where layOut looks up its height. With fewer than two leaves there is no path to halve.
  if (!upgma && !tree.rooted && m_leafCount >= 2) rootAtMidpoint();
  layOut(tree, upgma);
}

std::vector<int32_t> DisplayTree::leavesBelow(int32_t index) const {
  const Node& at = node(index);
  std::vector<int32_t> leaves;
  // Rows are numbered in the order of the walk, so the leaves of a subtree fill one unbroken
  // range. The range exists only after layOut.
  leaves.reserve(static_cast<std::size_t>(at.lastRow - at.firstRow + 1));
  for (int32_t row = at.firstRow; row <= at.lastRow; ++row) leaves.push_back(leafAtRow(row));
  return leaves;
}

void DisplayTree::rootAtMidpoint() {
  m_midpoint = true;
  const std::vector<int32_t> order = preorderOf(m_nodes, m_root);
  // Per node the longest way down to a leaf, and the child it goes through.
  std::vector<double> down(m_nodes.size(), 0.0);
  std::vector<int32_t> downChild(m_nodes.size(), -1);
  double longest = -std::numeric_limits<double>::infinity();
  int32_t top = -1, first = -1, second = -1;
  // Backwards through the preorder, each child comes before its parent, so its entry in `down` is
  // final when the parent reads it.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Node& node = m_nodes[static_cast<std::size_t>(*it)];
    if (node.children.empty()) continue;
    // The two longest ways down through different children meet here; the
    // longest path between two leaves is the longest such pair anywhere
    // (exact also with negative branch lengths).
    double best = -std::numeric_limits<double>::infinity(), next = best;
    int32_t bestChild = -1, nextChild = -1;
    for (int32_t child : node.children) {
      const double way = m_nodes[static_cast<std::size_t>(child)].branchLength + down[static_cast<std::size_t>(child)];
      // Keeps the two largest in one pass. Ways 3, 5, 4 give best 3, then best 5 with next 3, then
      // next 4. The former best has to move to next before it is overwritten.
      if (way > best) {
        next = best;
        nextChild = bestChild;
        best = way;
        bestChild = child;
      } else if (way > next) {
        next = way;
        nextChild = child;
      }
    }
    down[static_cast<std::size_t>(*it)] = best;
    downChild[static_cast<std::size_t>(*it)] = bestChild;
    // A node with a single child joins no two leaves, so nextChild stays -1 and the node is no
    // candidate for the top of the path.
    if (nextChild >= 0 && best + next > longest) {
      longest = best + next;
      top = *it;
      first = bestChild;
      second = nextChild;
    }
  }
  // The root and all links stay as built here, yet midpointRooted() still answers true because the
  // flag is set on entry.
  if (top < 0 || !(longest > 0)) return;  // all lengths 0: any root is the midpoint

  // The path from one end to the other: up from the first leaf to the top, down to the second.
  std::vector<int32_t> path;
  int32_t at = first;
  while (downChild[static_cast<std::size_t>(at)] >= 0) at = downChild[static_cast<std::size_t>(at)];
  // The parent links are still those of the built tree, so climbing from the end leaf must meet
  // `top`.
  for (int32_t up = at; up != top; up = m_nodes[static_cast<std::size_t>(up)].parent) path.push_back(up);
  path.push_back(top);
  for (at = second; at >= 0; at = downChild[static_cast<std::size_t>(at)]) path.push_back(at);
  // A length is stored with the lower node of its branch, so this looks up which of the two is the
  // child. It holds only for neighbours, and only until the parents are cleared below.
  auto lengthBetween = [&](int32_t a, int32_t b) {
    return m_nodes[static_cast<std::size_t>(a)].parent == b ? m_nodes[static_cast<std::size_t>(a)].branchLength
                                                            : m_nodes[static_cast<std::size_t>(b)].branchLength;
  };

  // The branch the middle of the path falls on, and where on it.
  const double half = longest / 2.0;
  // Relative to the path, so a middle that misses a node only by rounding uses that node instead
  // of leaving a branch of almost no length.
  const double near = longest * 1e-12;
  double walked = 0.0;
  int32_t newRoot = top;
  int32_t from = -1, to = -1;
  double offset = 0.0;
  for (std::size_t k = 0; k + 1 < path.size(); ++k) {
    const double length = lengthBetween(path[k], path[k + 1]);
    // Lengths 2, 3, 5 have their half, 5, at the end of the second branch: offset is 3, nothing
    // remains, and the existing node becomes the root. Lengths 2, 6, 2 also give offset 3, but 3
    // remains, so the branch is split there.
    if (walked + length >= half) {
      offset = half - walked;
      if (offset <= near) {
        newRoot = path[k];
      } else if (length - offset <= near) {
        newRoot = path[k + 1];
      } else {
        from = path[k];
        to = path[k + 1];
      }
      break;
    }
    walked += length;
  }

  // Every branch undirected, with its length and support, then directed anew from the root.
  struct Edge {
    int32_t other;
    double length;
    int32_t support;
  };
  // One more slot when a branch is split, for the root that is appended to m_nodes below.
  std::vector<std::vector<Edge>> edges(m_nodes.size() + (from >= 0 ? 1 : 0));
  for (std::size_t k = 0; k < m_nodes.size(); ++k) {
    const Node& node = m_nodes[k];
    if (node.parent < 0) continue;
    const int32_t self = static_cast<int32_t>(k);
    // The branch to be split is left out, since its two halves are entered separately; keeping it
    // would close a cycle through the new root.
    if ((self == from && node.parent == to) || (self == to && node.parent == from)) continue;
    // Entered at both ends, so the walk from the new root can take the branch in either direction.
    edges[k].push_back({node.parent, node.branchLength, node.support});
    edges[static_cast<std::size_t>(node.parent)].push_back({self, node.branchLength, node.support});
  }
  if (from >= 0) {
    newRoot = static_cast<int32_t>(m_nodes.size());
    m_nodes.emplace_back();
    // The end that was the child holds the branch's support. This and the length must be read
    // before the links are reset.
    const int32_t below = m_nodes[static_cast<std::size_t>(from)].parent == to ? from : to;
    const int32_t support = m_nodes[static_cast<std::size_t>(below)].support;
    const double length = lengthBetween(from, to);
    const double fromLength = offset;
    const double toLength = length - offset;
    edges[static_cast<std::size_t>(from)].push_back({newRoot, fromLength, below == from ? support : -1});
    edges[static_cast<std::size_t>(to)].push_back({newRoot, toLength, below == to ? support : -1});
    edges[static_cast<std::size_t>(newRoot)].push_back({from, fromLength, below == from ? support : -1});
    edges[static_cast<std::size_t>(newRoot)].push_back({to, toLength, below == to ? support : -1});
  }
  // Safe to clear only now that `edges` holds every length and support.
  for (Node& node : m_nodes) {
    node.parent = -1;
    node.children.clear();
    node.branchLength = 0;
    node.support = -1;
  }
  // Each edge is listed at both ends, so without the marks the walk would turn back to the parent
  // it came from.
  std::vector<char> reached(m_nodes.size(), 0);
  std::vector<int32_t> pending{newRoot};
  reached[static_cast<std::size_t>(newRoot)] = 1;
  while (!pending.empty()) {
    const int32_t node = pending.back();
    pending.pop_back();
    for (const Edge& edge : edges[static_cast<std::size_t>(node)]) {
      if (reached[static_cast<std::size_t>(edge.other)] != 0) continue;
      reached[static_cast<std::size_t>(edge.other)] = 1;
      Node& child = m_nodes[static_cast<std::size_t>(edge.other)];
      child.parent = node;
      child.branchLength = edge.length;
      child.support = edge.support;
      m_nodes[static_cast<std::size_t>(node)].children.push_back(edge.other);
      pending.push_back(edge.other);
    }
  }
  m_root = newRoot;
}

void DisplayTree::layOut(const trees::Tree& tree, bool upgma) {
  std::vector<int32_t> order = preorderOf(m_nodes, m_root);
  // Children in the order of their smallest leaf, as the Newick text writes them.
  std::vector<int32_t> smallest(m_nodes.size(), 0);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Node& node = m_nodes[static_cast<std::size_t>(*it)];
    if (node.children.empty()) {
      smallest[static_cast<std::size_t>(*it)] = *it;
      continue;
    }
    // Children whose smallest leaves are 4, 0, 2 are put in the order 0, 2, 4, and the parent then
    // takes 0 from its front child.
    std::stable_sort(node.children.begin(), node.children.end(), [&](int32_t a, int32_t b) {
      return smallest[static_cast<std::size_t>(a)] < smallest[static_cast<std::size_t>(b)];
    });
    smallest[static_cast<std::size_t>(*it)] = smallest[static_cast<std::size_t>(node.children.front())];
  }
  // Sorting changed the order of siblings, so the walk is made again; rows numbered from the old
  // one would not match the children.
  order = preorderOf(m_nodes, m_root);

  const double rootHeight = upgma ? tree.nodes[static_cast<std::size_t>(m_root)].height : 0.0;
  m_leafAtRow.clear();
  m_leafAtRow.reserve(static_cast<std::size_t>(m_leafCount));
  for (int32_t index : order) {
    Node& node = m_nodes[static_cast<std::size_t>(index)];
    if (upgma) {
      // The heights as built, not sums of branches that would round differently.
      node.x = rootHeight - tree.nodes[static_cast<std::size_t>(index)].height;
    } else {
      // Parents come first in the order, so the parent's x is already set. A negative branch puts
      // the node left of its parent.
      node.x = node.parent < 0 ? 0.0 : m_nodes[static_cast<std::size_t>(node.parent)].x + node.branchLength;
    }
    if (node.children.empty()) {
      node.firstRow = node.lastRow = static_cast<int32_t>(m_leafAtRow.size());
      m_leafAtRow.push_back(index);
    }
  }
  // Upwards again, because rows, y and extents of a node are built from those of its children.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Node& node = m_nodes[static_cast<std::size_t>(*it)];
    node.leastX = node.farthestX = node.x;
    if (node.children.empty()) {
      node.y = node.firstRow;
      continue;
    }
    const Node& top = m_nodes[static_cast<std::size_t>(node.children.front())];
    const Node& bottom = m_nodes[static_cast<std::size_t>(node.children.back())];
    node.firstRow = top.firstRow;
    node.lastRow = bottom.lastRow;
    // Only the outer children count: at y 0, 1 and 4 the node is placed at 2, not at their mean.
    node.y = (top.y + bottom.y) / 2.0;
    // Every child is examined, as the extremes may lie in a middle one, and with negative branches
    // even the node's own x may be the largest.
    for (int32_t child : node.children) {
      node.leastX = std::min(node.leastX, m_nodes[static_cast<std::size_t>(child)].leastX);
      node.farthestX = std::max(node.farthestX, m_nodes[static_cast<std::size_t>(child)].farthestX);
    }
  }
}

}  // namespace velmora::ui
