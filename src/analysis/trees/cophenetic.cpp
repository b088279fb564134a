// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/cophenetic.h"

#include <cmath>
#include <limits>
#include <vector>

namespace velmora::trees {

namespace {

// The tree laid out in preorder for the distances from one leaf to all:
// depth(v) from the root, and the depth of the deepest common ancestor with
// the leaf, found in one pass once the leaf's ancestors are marked.
class PatristicRows {
 public:
  // Stores parents and depths by preorder position rather than node number. A parent then comes
  // before its children, so one forward pass can build on values already computed, here and in
  // fill.
  explicit PatristicRows(const Tree& tree) {
    const std::vector<int32_t> order = preorder(tree);
    const std::size_t count = order.size();
    m_parentAt.resize(count);
    m_depth.resize(count);
    m_positionOf.resize(tree.nodes.size());
    for (std::size_t at = 0; at < count; ++at) m_positionOf[static_cast<std::size_t>(order[at])] = static_cast<int32_t>(at);
    for (std::size_t at = 0; at < count; ++at) {
      const TreeNode& node = tree.nodes[static_cast<std::size_t>(order[at])];
      // The -1 at the root is what ends the climbs in fill.
      m_parentAt[at] = node.parent < 0 ? -1 : m_positionOf[static_cast<std::size_t>(node.parent)];
      // With a branch of 2 below the root and a leaf on a branch of 3 below that, the depths are
      // 0, 2 and 5.
      m_depth[at] = node.parent < 0 ? 0.0 : m_depth[static_cast<std::size_t>(m_parentAt[at])] + node.branchLength;
    }
  }

  std::size_t nodeCount() const { return m_depth.size(); }

  // Fills out[0..leaf-1]; `mark` and `shared` are scratch of nodeCount() each.
  void fill(int32_t leaf, double* out, std::vector<uint8_t>& mark, std::vector<double>& shared) const {
    const int32_t start = m_positionOf[static_cast<std::size_t>(leaf)];
    // Marks the leaf itself and its ancestors up to the root; `mark` must be all zero on entry.
    for (int32_t at = start; at >= 0; at = m_parentAt[static_cast<std::size_t>(at)]) mark[static_cast<std::size_t>(at)] = 1;
    for (std::size_t at = 0; at < m_depth.size(); ++at) {
      // A marked node is its own deepest common ancestor with the leaf; another node takes its
      // parent's answer, which is already there. The root is marked for every leaf, so its parent
      // -1 is never used as an index.
      shared[at] = mark[at] != 0 ? m_depth[at] : shared[static_cast<std::size_t>(m_parentAt[at])];
    }
    // Clears only the marked path, which leaves `mark` zero for the next call without going over
    // the whole tree.
    for (int32_t at = start; at >= 0; at = m_parentAt[static_cast<std::size_t>(at)]) mark[static_cast<std::size_t>(at)] = 0;
    const double depthOfLeaf = m_depth[static_cast<std::size_t>(start)];
    for (int32_t other = 0; other < leaf; ++other) {
      const auto at = static_cast<std::size_t>(m_positionOf[static_cast<std::size_t>(other)]);
      // Depths 5 and 4 with a common ancestor at depth 2 give 5 + 4 - 4 = 5, the branches 3 and 2
      // between the leaves.
      out[other] = depthOfLeaf + m_depth[at] - 2 * shared[at];
    }
  }

 private:
  std::vector<int32_t> m_parentAt;
  std::vector<double> m_depth;
  std::vector<int32_t> m_positionOf;
};

// The centred sums of one row of pairs, combined row after row (Chan et al.).
struct Moments {
  double count = 0, meanX = 0, meanY = 0, xx = 0, yy = 0, xy = 0;

  void add(const Moments& other) {
    // Leaf 0 has no pairs. Adding its empty row to an empty sum would divide 0 by 0 and turn the
    // totals into NaN.
    if (other.count == 0) return;
    const double total = count + other.count;
    const double dx = other.meanX - meanX, dy = other.meanY - meanY;
    // Accounts for the gap between the two means. Adding {8} to {1, 3} gives 2 + 0 + 36 * 2/3 =
    // 26, the squared deviations of 1, 3 and 8 from their mean 4.
    const double weight = count * other.count / total;
    xx += other.xx + dx * dx * weight;
    yy += other.yy + dy * dy * weight;
    xy += other.xy + dx * dy * weight;
    meanX += dx * other.count / total;
    meanY += dy * other.count / total;
    count = total;
  }
};

// Takes the means in a first pass and the deviations in a second, which loses less precision than
// subtracting large raw sums.
Moments rowMoments(const double* x, const double* y, int32_t count) {
  Moments row;
  if (count == 0) return row;
  row.count = count;
  double sumX = 0, sumY = 0;
  for (int32_t k = 0; k < count; ++k) {
    sumX += x[k];
    sumY += y[k];
  }
  row.meanX = sumX / count;
  row.meanY = sumY / count;
  for (int32_t k = 0; k < count; ++k) {
    const double dx = x[k] - row.meanX, dy = y[k] - row.meanY;
    row.xx += dx * dx;
    row.yy += dy * dy;
    row.xy += dx * dy;
  }
  return row;
}

}  // namespace

DistanceMatrix patristicDistances(const Tree& tree) {
  DistanceMatrix distances(tree.leafCount);
  const PatristicRows rows(tree);
  std::vector<uint8_t> mark(rows.nodeCount(), 0);
  std::vector<double> shared(rows.nodeCount());
  // Starts at 1 because row 0 of the lower triangle is empty. One pair of scratch vectors serves
  // all rows in turn.
  for (int32_t leaf = 1; leaf < tree.leafCount; ++leaf) rows.fill(leaf, distances.row(leaf), mark, shared);
  return distances;
}

double copheneticCorrelation(const Tree& tree, const DistanceRows& rows, const AnalysisControl& control) {
  const int32_t n = tree.leafCount;
  const PatristicRows patristic(tree);
  struct Scratch {
    std::vector<uint8_t> mark;
    std::vector<double> shared, x, y;
  };
  std::vector<Scratch> scratch(static_cast<std::size_t>(workerCount(control)));
  // One slot per leaf, not per worker: tasks write to separate places, and the sum below runs in
  // leaf order, so rounding does not depend on the thread count.
  std::vector<Moments> moments(static_cast<std::size_t>(n));
  ProgressMeter meter(control, "cophenetic correlation", n);
  runTasks(
      control, n,
      [&](int64_t task, int worker) {
        const auto leaf = static_cast<int32_t>(task);
        Scratch& mine = scratch[static_cast<std::size_t>(worker)];
        // A worker sizes its scratch on its first task and reuses it afterwards; n is at least 1
        // whenever a task runs, so x is not empty again.
        if (mine.x.empty()) {
          mine.mark.assign(patristic.nodeCount(), 0);
          mine.shared.resize(patristic.nodeCount());
          mine.x.resize(static_cast<std::size_t>(n));
          mine.y.resize(static_cast<std::size_t>(n));
        }
        rows(leaf, mine.x.data());
        patristic.fill(leaf, mine.y.data(), mine.mark, mine.shared);
        // Uses the first `leaf` entries of both rows, so each pair of leaves counts once, in the
        // row of the higher leaf.
        moments[static_cast<std::size_t>(leaf)] = rowMoments(mine.x.data(), mine.y.data(), leaf);
        meter.add(1);
      },
      &meter);
  meter.report();
  Moments all;
  for (const Moments& row : moments) all.add(row);
  // Without spread in either set of distances the correlation is undefined, as with two leaves and
  // their single pair. The negated comparisons also catch NaN.
  if (!(all.xx > 0) || !(all.yy > 0)) return std::numeric_limits<double>::quiet_NaN();
  return all.xy / std::sqrt(all.xx * all.yy);
}

}  // namespace velmora::trees
