// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/tree.h"

#include <algorithm>

namespace velmora::trees {

void orderChildren(Tree& tree) {
  // Children before parents: the reverse of any order that puts parents first.
  std::vector<int32_t> order;
  order.reserve(tree.nodes.size());
  order.push_back(tree.root);
  // `order` grows while it is read, hence an index, which stays valid when the vector grows, and
  // not an iterator.
  for (std::size_t at = 0; at < order.size(); ++at) {
    for (int32_t child : tree.nodes[static_cast<std::size_t>(order[at])].children) order.push_back(child);
  }
  for (auto node = order.rbegin(); node != order.rend(); ++node) {
    TreeNode& current = tree.nodes[static_cast<std::size_t>(*node)];
    if (tree.isLeaf(*node)) {
      current.smallestLeaf = *node;
      continue;
    }
    // The children's smallest leaves are already set here, as the reversed order visits them
    // before their parent. Children with smallest leaves 4 and 1 are put as 1, 4, and the node
    // itself then takes 1 from the front. An inner node must have at least one child for front()
    // to be valid.
    std::sort(current.children.begin(), current.children.end(), [&](int32_t x, int32_t y) {
      return tree.nodes[static_cast<std::size_t>(x)].smallestLeaf < tree.nodes[static_cast<std::size_t>(y)].smallestLeaf;
    });
    current.smallestLeaf = tree.nodes[static_cast<std::size_t>(current.children.front())].smallestLeaf;
  }
}

std::vector<int32_t> preorder(const Tree& tree) {
  std::vector<int32_t> order;
  order.reserve(tree.nodes.size());
  std::vector<int32_t> pending{tree.root};
  while (!pending.empty()) {
    const int32_t node = pending.back();
    pending.pop_back();
    order.push_back(node);
    const std::vector<int32_t>& children = tree.nodes[static_cast<std::size_t>(node)].children;
    // Pushed in reverse, so that the first child is popped next and its whole subtree is listed
    // before the second child.
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
  }
  return order;
}

// `outgroup` must be a leaf with a parent. Example with 4 leaves: node 4 has children 0 and 1,
// root 5 has 4, 2 and 3. Rooting on leaf 0 hangs 5 below 4 with the length 4 had, leaves 4 with 1
// and 5, and makes node 6 the root over 0 and 4.
void rootOnLeafBranch(Tree& tree, int32_t outgroup) {
  const int32_t newRoot = static_cast<int32_t>(tree.nodes.size());
  // The node is added before any reference into `nodes` is taken, because growing the vector may
  // move its elements.
  tree.nodes.emplace_back();
  const int32_t attached = tree.nodes[static_cast<std::size_t>(outgroup)].parent;
  // Turn the path from the outgroup's parent up to the old root around:
  // each node on it becomes the parent of the node that was its parent,
  // over the same branch.
  int32_t child = attached;
  int32_t former = tree.nodes[static_cast<std::size_t>(attached)].parent;
  double length = tree.nodes[static_cast<std::size_t>(attached)].branchLength;
  // Does nothing when the outgroup hangs directly from the old root, whose parent is -1.
  while (former != -1) {
    TreeNode& up = tree.nodes[static_cast<std::size_t>(former)];
    // A node stores the length of the branch to its parent, so when the branches turn, each length
    // moves to the node above. The old parent and length are saved here before they are
    // overwritten, as the next round needs them.
    const int32_t next = up.parent;
    const double nextLength = up.branchLength;
    up.children.erase(std::find(up.children.begin(), up.children.end(), child));
    tree.nodes[static_cast<std::size_t>(child)].children.push_back(former);
    up.parent = child;
    up.branchLength = length;
    child = former;
    former = next;
    length = nextLength;
  }
  TreeNode& attachedNode = tree.nodes[static_cast<std::size_t>(attached)];
  attachedNode.children.erase(std::find(attachedNode.children.begin(), attachedNode.children.end(), outgroup));
  attachedNode.parent = newRoot;
  // The outgroup's own branchLength is left alone and still holds the whole branch, so 0 here
  // keeps all path lengths between leaves unchanged.
  attachedNode.branchLength = 0;
  tree.nodes[static_cast<std::size_t>(outgroup)].parent = newRoot;
  TreeNode& root = tree.nodes[static_cast<std::size_t>(newRoot)];
  root.children = {outgroup, attached};
  tree.root = newRoot;
  tree.rooted = true;
  // Turning the path changed which leaves lie below its nodes, so the smallest leaves and the
  // order of the children have to be set again.
  orderChildren(tree);
}

int32_t zeroNegativeLengths(Tree& tree) {
  int32_t count = 0;
  for (TreeNode& node : tree.nodes) {
    if (node.branchLength < 0) {
      node.branchLength = 0;
      ++count;
    }
  }
  return count;
}

// The stack yields the leaves in no useful order, so they are sorted at the end; leaf numbers are
// node indices, which makes two such lists directly comparable.
std::vector<int32_t> leavesBelow(const Tree& tree, int32_t node) {
  std::vector<int32_t> leaves;
  std::vector<int32_t> pending{node};
  while (!pending.empty()) {
    const int32_t at = pending.back();
    pending.pop_back();
    if (tree.isLeaf(at)) {
      leaves.push_back(at);
      continue;
    }
    for (int32_t child : tree.nodes[static_cast<std::size_t>(at)].children) pending.push_back(child);
  }
  std::sort(leaves.begin(), leaves.end());
  return leaves;
}

}  // namespace velmora::trees
