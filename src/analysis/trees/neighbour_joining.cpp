// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/neighbour_joining.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace velmora::trees {

namespace {

// A distance of a sorted row, rounded down to a float (so that it bounds the
// exact one from below) to halve the rows' memory.
struct SortedEntry {
  float distance;
  int32_t cluster;
};

float floatBelow(double value) {
  float rounded = static_cast<float>(value);
  if (static_cast<double>(rounded) > value) rounded = std::nextafter(rounded, -std::numeric_limits<float>::infinity());
  return rounded;
}

// At most this many sorted entries in all (1 GiB): beyond it each row keeps
// the prefix of its smallest distances.
constexpr std::size_t sortedEntryBudget = std::size_t{1} << 27;

struct Best {
  double q = std::numeric_limits<double>::infinity();
  int32_t lowRank = std::numeric_limits<int32_t>::max();
  int32_t highRank = std::numeric_limits<int32_t>::max();
  int32_t first = -1, second = -1;  // slots
};

// The clusters of one neighbour joining while it runs; slot s is row s of the matrix.
class Joining {
 public:
  Joining(DistanceMatrix& matrix, const std::vector<int32_t>& tieOrder, JoinSearch search)
      : m_d(matrix), m_n(matrix.leafCount()), m_search(search) {
    const auto n = static_cast<std::size_t>(m_n);
    m_next.resize(n);
    m_previous.resize(n);
    m_rank.resize(n);
    m_node.resize(n);
    m_cluster.resize(n);
    m_slotOf.assign(2 * n, -1);
    m_rowSum.assign(n, 0.0);
    for (int32_t s = 0; s < m_n; ++s) {
      m_next[static_cast<std::size_t>(s)] = s + 1 < m_n ? s + 1 : -1;
      m_previous[static_cast<std::size_t>(s)] = s - 1;
      m_rank[static_cast<std::size_t>(s)] = tieOrder.empty() ? s : tieOrder[static_cast<std::size_t>(s)];
      m_node[static_cast<std::size_t>(s)] = s;
      m_cluster[static_cast<std::size_t>(s)] = s;
      m_slotOf[static_cast<std::size_t>(s)] = s;
    }
    for (int32_t i = 1; i < m_n; ++i) {
      const double* row = m_d.row(i);
      for (int32_t j = 0; j < i; ++j) {
        m_rowSum[static_cast<std::size_t>(i)] += row[j];
        m_rowSum[static_cast<std::size_t>(j)] += row[j];
      }
    }
    m_live = m_n;
    m_nextCluster = m_n;
    m_prefixLimit = std::max<std::size_t>(256, sortedEntryBudget / std::max<std::size_t>(n, 1));
  }

  void sortAllRows(const AnalysisControl* control) {
    if (m_search != JoinSearch::pruned) return;
    m_sorted.resize(static_cast<std::size_t>(m_n));
    m_complete.assign(static_cast<std::size_t>(m_n), 0);
    auto sortRow = [&](int64_t s, int) { buildSortedRow(static_cast<int32_t>(s)); };
    if (control != nullptr) {
      runTasks(*control, m_n, sortRow);
    } else {
      for (int32_t s = 0; s < m_n; ++s) sortRow(s, 0);
    }
  }

  int32_t live() const { return m_live; }

  // Returns the pair to join now.
  Best findPair() const {
    Best best;
    const double factor = m_live - 2;
    if (m_search == JoinSearch::exhaustive) {
      for (int32_t i = m_head; i >= 0; i = m_next[static_cast<std::size_t>(i)]) {
        for (int32_t j = m_next[static_cast<std::size_t>(i)]; j >= 0; j = m_next[static_cast<std::size_t>(j)]) {
          consider(i, j, factor, best);
        }
      }
      return best;
    }
    double maxRowSum = -std::numeric_limits<double>::infinity();
    for (int32_t i = m_head; i >= 0; i = m_next[static_cast<std::size_t>(i)]) {
      maxRowSum = std::max(maxRowSum, m_rowSum[static_cast<std::size_t>(i)]);
    }
    for (int32_t i = m_head; i >= 0; i = m_next[static_cast<std::size_t>(i)]) scanRow(i, factor, maxRowSum, best);
    return best;
  }

  // Joins the pair `best` into a new node `node` of `tree`.
  void join(const Best& best, int32_t node, Tree& tree) {
    const int32_t a = best.first, b = best.second;  // a has the lower rank
    const double factor = m_live - 2;
    const double dab = m_d.at(a, b);
    const double shift = (m_rowSum[static_cast<std::size_t>(a)] - m_rowSum[static_cast<std::size_t>(b)]) / factor;
    attach(tree, node, m_node[static_cast<std::size_t>(a)], (dab + shift) / 2);
    attach(tree, node, m_node[static_cast<std::size_t>(b)], (dab - shift) / 2);
    const int32_t keep = std::min(a, b), gone = std::max(a, b);
    double sumNew = 0;
    for (int32_t k = m_head; k >= 0; k = m_next[static_cast<std::size_t>(k)]) {
      if (k == a || k == b) continue;
      const double dak = m_d.at(a, k), dbk = m_d.at(b, k);
      const double duk = (dak + dbk - dab) / 2;
      double& sum = m_rowSum[static_cast<std::size_t>(k)];
      sum = sum - dak - dbk + duk;
      m_d.at(keep, k) = duk;
      sumNew += duk;
    }
    m_rowSum[static_cast<std::size_t>(keep)] = sumNew;
    m_slotOf[static_cast<std::size_t>(m_cluster[static_cast<std::size_t>(a)])] = -1;
    m_slotOf[static_cast<std::size_t>(m_cluster[static_cast<std::size_t>(b)])] = -1;
    m_rank[static_cast<std::size_t>(keep)] =
        std::min(m_rank[static_cast<std::size_t>(a)], m_rank[static_cast<std::size_t>(b)]);
    m_node[static_cast<std::size_t>(keep)] = node;
    m_cluster[static_cast<std::size_t>(keep)] = m_nextCluster;
    m_slotOf[static_cast<std::size_t>(m_nextCluster)] = keep;
    ++m_nextCluster;
    unlink(gone);
    if (m_search == JoinSearch::pruned) {
      std::vector<SortedEntry>().swap(m_sorted[static_cast<std::size_t>(gone)]);
      buildSortedRow(keep);
    }
  }

  // Joins the last three clusters at node `root` of `tree`.
  void joinLastThree(int32_t root, Tree& tree) const {
    std::vector<int32_t> slots;
    for (int32_t s = m_head; s >= 0; s = m_next[static_cast<std::size_t>(s)]) slots.push_back(s);
    std::sort(slots.begin(), slots.end(), [&](int32_t x, int32_t y) {
      return m_rank[static_cast<std::size_t>(x)] < m_rank[static_cast<std::size_t>(y)];
    });
    const int32_t x = slots[0], y = slots[1], z = slots[2];
    const double dxy = m_d.at(x, y), dxz = m_d.at(x, z), dyz = m_d.at(y, z);
    attach(tree, root, m_node[static_cast<std::size_t>(x)], (dxy + dxz - dyz) / 2);
    attach(tree, root, m_node[static_cast<std::size_t>(y)], (dxy + dyz - dxz) / 2);
    attach(tree, root, m_node[static_cast<std::size_t>(z)], (dxz + dyz - dxy) / 2);
  }

 private:
  static void attach(Tree& tree, int32_t parent, int32_t child, double length) {
    tree.nodes[static_cast<std::size_t>(parent)].children.push_back(child);
    TreeNode& node = tree.nodes[static_cast<std::size_t>(child)];
    node.parent = parent;
    node.branchLength = length;
  }

  void unlink(int32_t s) {
    const int32_t before = m_previous[static_cast<std::size_t>(s)], after = m_next[static_cast<std::size_t>(s)];
    if (before >= 0) m_next[static_cast<std::size_t>(before)] = after; else m_head = after;
    if (after >= 0) m_previous[static_cast<std::size_t>(after)] = before;
    --m_live;
  }

  void consider(int32_t i, int32_t j, double factor, Best& best) const {
    const double q = factor * m_d.at(i, j) - (m_rowSum[static_cast<std::size_t>(i)] + m_rowSum[static_cast<std::size_t>(j)]);
    const int32_t rankI = m_rank[static_cast<std::size_t>(i)], rankJ = m_rank[static_cast<std::size_t>(j)];
    const int32_t low = std::min(rankI, rankJ), high = std::max(rankI, rankJ);
    if (q < best.q || (q == best.q && (low < best.lowRank || (low == best.lowRank && high < best.highRank)))) {
      best.q = q;
      best.lowRank = low;
      best.highRank = high;
      best.first = rankI < rankJ ? i : j;
      best.second = rankI < rankJ ? j : i;
    }
  }

  // Scans the sorted row of slot i while its bound can reach `best`; a
  // prefix that ends before the bound does is made anew from the clusters
  // now alive, and when that too ends first, the whole row is scanned.
  void scanRow(int32_t i, double factor, double maxRowSum, Best& best) const {
    const double shift = m_rowSum[static_cast<std::size_t>(i)] + maxRowSum;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::vector<SortedEntry>& entries = m_sorted[static_cast<std::size_t>(i)];
      bool bounded = false;
      for (const SortedEntry& entry : entries) {
        const double scaled = factor * static_cast<double>(entry.distance);
        // The slack covers any difference in the rounding of the bound and of Q.
        const double slack = 1e-12 * (std::abs(scaled) + std::abs(shift));
        if (scaled - shift - slack > best.q) {
          bounded = true;
          break;
        }
        const int32_t j = m_slotOf[static_cast<std::size_t>(entry.cluster)];
        if (j >= 0) consider(i, j, factor, best);
      }
      if (bounded || m_complete[static_cast<std::size_t>(i)] != 0) return;
      if (attempt == 0) buildSortedRow(i);
    }
    for (int32_t j = m_head; j >= 0; j = m_next[static_cast<std::size_t>(j)]) {
      if (j != i) consider(i, j, factor, best);
    }
  }

  // Sorts the distances of slot s to every cluster alive now (the row only
  // changes in its entries, which only ever die, so a const scan may renew it).
  void buildSortedRow(int32_t s) const {
    std::vector<SortedEntry>& entries = m_sorted[static_cast<std::size_t>(s)];
    entries.clear();
    entries.reserve(static_cast<std::size_t>(m_live - 1));
    for (int32_t k = m_head; k >= 0; k = m_next[static_cast<std::size_t>(k)]) {
      if (k != s) entries.push_back({floatBelow(m_d.at(s, k)), m_cluster[static_cast<std::size_t>(k)]});
    }
    auto byDistance = [](const SortedEntry& x, const SortedEntry& y) { return x.distance < y.distance; };
    const bool complete = entries.size() <= m_prefixLimit;
    if (!complete) {
      std::nth_element(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(m_prefixLimit), entries.end(),
                       byDistance);
      entries.resize(m_prefixLimit);
      entries.shrink_to_fit();
    }
    std::sort(entries.begin(), entries.end(), byDistance);
    m_complete[static_cast<std::size_t>(s)] = complete ? 1 : 0;
  }

  DistanceMatrix& m_d;
  int32_t m_n;
  JoinSearch m_search;
  std::vector<int32_t> m_next, m_previous;
  int32_t m_head = 0;
  int32_t m_live = 0;
  std::vector<int32_t> m_rank;     // per slot: the first place of its cluster in the tie order
  std::vector<int32_t> m_node;     // per slot: its cluster's node
  std::vector<int32_t> m_cluster;  // per slot: its cluster's number
  std::vector<int32_t> m_slotOf;   // per cluster number: its slot, -1 once joined
  int32_t m_nextCluster = 0;
  std::vector<double> m_rowSum;
  std::size_t m_prefixLimit = 0;
  mutable std::vector<std::vector<SortedEntry>> m_sorted;
  mutable std::vector<char> m_complete;
};

}  // namespace

Tree buildNeighbourJoiningTree(DistanceMatrix& matrix, const std::vector<int32_t>& tieOrder,
                               const AnalysisControl* control, JoinSearch search) {
  const int32_t n = matrix.leafCount();
  if (n < 3) throw std::invalid_argument("neighbour joining needs at least 3 leaves");
  Tree tree;
  tree.leafCount = n;
  tree.nodes.resize(static_cast<std::size_t>(2 * n - 2));
  tree.rooted = false;
  std::optional<ProgressMeter> meter;
  if (control != nullptr) meter.emplace(*control, "neighbour joining", n - 3);
  Joining joining(matrix, tieOrder, search);
  joining.sortAllRows(control);
  int32_t nextNode = n;
  while (joining.live() > 3) {
    joining.join(joining.findPair(), nextNode++, tree);
    if (meter) {
      meter->add(1);
      if ((nextNode & 63) == 0) {
        throwIfCancelled(*control);
        meter->poll();
      }
    }
  }
  joining.joinLastThree(nextNode, tree);
  if (meter) meter->report();
  tree.root = nextNode;
  orderChildren(tree);
  return tree;
}

}  // namespace velmora::trees
