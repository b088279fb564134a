// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/upgma.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace velmora::trees {

Tree buildUpgmaTree(DistanceMatrix& matrix, const std::vector<int32_t>& tieOrder, const AnalysisControl* control) {
  const int32_t n = matrix.leafCount();
  if (n < 2) throw std::invalid_argument("UPGMA needs at least 2 leaves");
  Tree tree;
  tree.leafCount = n;
  tree.nodes.resize(static_cast<std::size_t>(2 * n - 1));
  tree.rooted = true;

  // Per slot (a row of the matrix): the node of its cluster, its size and
  // its first place in the tie order; the live slots form a list in
  // ascending order.
  std::vector<int32_t> nodeOf(static_cast<std::size_t>(n)), sizeOf(static_cast<std::size_t>(n), 1),
      rankOf(static_cast<std::size_t>(n)), next(static_cast<std::size_t>(n)), previous(static_cast<std::size_t>(n));
  for (int32_t s = 0; s < n; ++s) {
    nodeOf[static_cast<std::size_t>(s)] = s;
    rankOf[static_cast<std::size_t>(s)] = tieOrder.empty() ? s : tieOrder[static_cast<std::size_t>(s)];
    next[static_cast<std::size_t>(s)] = s + 1 < n ? s + 1 : -1;
    previous[static_cast<std::size_t>(s)] = s - 1;
  }
  int32_t head = 0;
  int32_t live = n;
  auto unlink = [&](int32_t s) {
    const int32_t before = previous[static_cast<std::size_t>(s)], after = next[static_cast<std::size_t>(s)];
    if (before >= 0) next[static_cast<std::size_t>(before)] = after; else head = after;
    if (after >= 0) previous[static_cast<std::size_t>(after)] = before;
  };

  std::optional<ProgressMeter> meter;
  if (control != nullptr) meter.emplace(*control, "UPGMA", n - 1);
  std::vector<int32_t> chain;
  chain.reserve(static_cast<std::size_t>(n));
  int32_t nextNode = n;
  while (live > 1) {
    if (chain.empty()) {
      int32_t first = head;
      for (int32_t s = head; s >= 0; s = next[static_cast<std::size_t>(s)]) {
        if (rankOf[static_cast<std::size_t>(s)] < rankOf[static_cast<std::size_t>(first)]) first = s;
      }
      chain.push_back(first);
    }
    const int32_t x = chain.back();
    const int32_t from = chain.size() >= 2 ? chain[chain.size() - 2] : -1;
    int32_t nearest = from;
    double nearestDistance = from >= 0 ? matrix.at(x, from) : std::numeric_limits<double>::infinity();
    const double* rowX = matrix.row(x);
    for (int32_t y = head; y >= 0; y = next[static_cast<std::size_t>(y)]) {
      if (y == x) continue;
      const double distance = y < x ? rowX[y] : matrix.row(y)[x];
      if (distance < nearestDistance ||
          (distance == nearestDistance && nearest != from &&
           rankOf[static_cast<std::size_t>(y)] < rankOf[static_cast<std::size_t>(nearest)])) {
        nearest = y;
        nearestDistance = distance;
      }
    }
    if (nearest != from) {
      chain.push_back(nearest);
      continue;
    }
    // x and the cluster it came from are each other's nearest: merge them.
    chain.resize(chain.size() - 2);
    const int32_t keep = std::min(x, from), gone = std::max(x, from);
    const double sizeKeep = sizeOf[static_cast<std::size_t>(keep)], sizeGone = sizeOf[static_cast<std::size_t>(gone)];
    const double total = sizeKeep + sizeGone;
    for (int32_t k = head; k >= 0; k = next[static_cast<std::size_t>(k)]) {
      if (k == keep || k == gone) continue;
      double& toKeep = matrix.at(keep, k);
      toKeep = (sizeKeep * toKeep + sizeGone * matrix.at(gone, k)) / total;
    }
    const int32_t node = nextNode++;
    TreeNode& merged = tree.nodes[static_cast<std::size_t>(node)];
    const int32_t left = nodeOf[static_cast<std::size_t>(keep)], right = nodeOf[static_cast<std::size_t>(gone)];
    merged.children = {left, right};
    // Rounding in the averages may leave a merge a hair below its children's;
    // the node never stands below them, so no branch is negative.
    merged.height = std::max({nearestDistance / 2, tree.nodes[static_cast<std::size_t>(left)].height,
                              tree.nodes[static_cast<std::size_t>(right)].height});
    for (int32_t child : merged.children) {
      TreeNode& childNode = tree.nodes[static_cast<std::size_t>(child)];
      childNode.parent = node;
      childNode.branchLength = merged.height - childNode.height;
    }
    nodeOf[static_cast<std::size_t>(keep)] = node;
    sizeOf[static_cast<std::size_t>(keep)] += sizeOf[static_cast<std::size_t>(gone)];
    rankOf[static_cast<std::size_t>(keep)] =
        std::min(rankOf[static_cast<std::size_t>(keep)], rankOf[static_cast<std::size_t>(gone)]);
    unlink(gone);
    --live;
    if (meter) {
      meter->add(1);
      if ((node & 255) == 0) {
        throwIfCancelled(*control);
        meter->poll();
      }
    }
  }
  if (meter) meter->report();
  tree.root = nextNode - 1;
  orderChildren(tree);
  return tree;
}

}  // namespace velmora::trees
