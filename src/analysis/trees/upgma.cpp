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
  // its first place in the tie order; the live slots in ascending order, an
  // array rather than a list, so that a scan's loads do not wait on each other.
  std::vector<int32_t> nodeOf(static_cast<std::size_t>(n)), sizeOf(static_cast<std::size_t>(n), 1),
      rankOf(static_cast<std::size_t>(n)), slots(static_cast<std::size_t>(n));
  for (int32_t s = 0; s < n; ++s) {
    nodeOf[static_cast<std::size_t>(s)] = s;
    rankOf[static_cast<std::size_t>(s)] = tieOrder.empty() ? s : tieOrder[static_cast<std::size_t>(s)];
    slots[static_cast<std::size_t>(s)] = s;
  }

  std::optional<ProgressMeter> meter;
  if (control != nullptr) meter.emplace(*control, "UPGMA", n - 1);
  std::vector<int32_t> chain;
  chain.reserve(static_cast<std::size_t>(n));
  int32_t nextNode = n;
  while (slots.size() > 1) {
    if (chain.empty()) {
      int32_t first = slots.front();
      for (int32_t s : slots) {
        if (rankOf[static_cast<std::size_t>(s)] < rankOf[static_cast<std::size_t>(first)]) first = s;
      }
      chain.push_back(first);
    }
    const int32_t x = chain.back();
    const int32_t from = chain.size() >= 2 ? chain[chain.size() - 2] : -1;
    int32_t nearest = from;
    double nearestDistance = from >= 0 ? matrix.at(x, from) : std::numeric_limits<double>::infinity();
    const double* rowX = matrix.row(x);
    auto take = [&](int32_t y, double distance) {
      if (distance < nearestDistance ||
          (distance == nearestDistance && nearest != from &&
           rankOf[static_cast<std::size_t>(y)] < rankOf[static_cast<std::size_t>(nearest)])) {
        nearest = y;
        nearestDistance = distance;
      }
    };
    // The row of x, then its column: one load a cache line apart each, fetched ahead.
    const std::size_t liveCount = slots.size();
    std::size_t at = 0;
    for (; at < liveCount && slots[at] < x; ++at) take(slots[at], rowX[slots[at]]);
    constexpr std::size_t ahead = 16;
    for (++at; at < liveCount; ++at) {
      if (at + ahead < liveCount) __builtin_prefetch(matrix.row(slots[at + ahead]) + x);
      take(slots[at], matrix.row(slots[at])[x]);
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
    for (int32_t k : slots) {
      if (k == keep || k == gone) continue;
      double& toKeep = matrix.at(keep, k);
      toKeep = (sizeKeep * toKeep + sizeGone * matrix.at(gone, k)) / total;
    }
    const int32_t node = nextNode++;
    TreeNode& merged = tree.nodes[static_cast<std::size_t>(node)];
    const int32_t left = nodeOf[static_cast<std::size_t>(keep)], right = nodeOf[static_cast<std::size_t>(gone)];
    merged.children = {left, right};
    // Rounding in the averages may leave a merge a hair below its inner
    // children's; the node never stands below them. Leaves do not hold it up:
    // negative distances (of populations) merge below 0, as in phangorn.
    merged.height = nearestDistance / 2;
    for (const int32_t child : {left, right}) {
      if (!tree.isLeaf(child)) merged.height = std::max(merged.height, tree.nodes[static_cast<std::size_t>(child)].height);
    }
    for (int32_t child : merged.children) {
      TreeNode& childNode = tree.nodes[static_cast<std::size_t>(child)];
      childNode.parent = node;
      childNode.branchLength = merged.height - childNode.height;
    }
    nodeOf[static_cast<std::size_t>(keep)] = node;
    sizeOf[static_cast<std::size_t>(keep)] += sizeOf[static_cast<std::size_t>(gone)];
    rankOf[static_cast<std::size_t>(keep)] =
        std::min(rankOf[static_cast<std::size_t>(keep)], rankOf[static_cast<std::size_t>(gone)]);
    slots.erase(std::lower_bound(slots.begin(), slots.end(), gone));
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
