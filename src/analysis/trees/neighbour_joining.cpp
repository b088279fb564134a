// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/neighbour_joining.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace velmora::trees {

namespace {

// An entry of a sorted row of cluster i: key = d(i, j) - R_j / (k - 2) as
// they were when the row was sorted, j's cluster number.
struct SortedEntry {
  double key;
  int32_t cluster;
};

// The sorted rows take at most 2 GiB: beyond, each row keeps the entries of
// its least keys only (11585 leaves keep whole rows).
constexpr std::size_t sortedEntryBudget = (std::size_t{2} << 30) / sizeof(SortedEntry);

// From this many clusters on, a step's search is shared among the threads.
constexpr int32_t parallelSearchFrom = 1024;

struct Best {
  double q = std::numeric_limits<double>::infinity();
  int32_t lowRank = std::numeric_limits<int32_t>::max();
  int32_t highRank = std::numeric_limits<int32_t>::max();
  int32_t first = -1, second = -1;  // slots
};

// The clusters of one neighbour joining while it runs; slot s is row s of the matrix.
class Joining {
 public:
  Joining(DistanceMatrix& matrix, const std::vector<int32_t>& tieOrder, JoinSearch search, std::size_t rowLimit)
      : m_d(matrix), m_n(matrix.leafCount()), m_search(search),
        m_rowLimit(rowLimit > 0 ? rowLimit
                                : std::max<std::size_t>(256, sortedEntryBudget / static_cast<std::size_t>(matrix.leafCount()))) {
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
  }

  int32_t live() const { return m_live; }

  // Sorts every row anew (at the start, and whenever an eighth of the
  // clusters of the last sorting are joined, so that the drift the bound
  // allows for stays small).
  void sortAllRows(const AnalysisControl* control) {
    if (m_search != JoinSearch::pruned) return;
    std::vector<int32_t> slots;
    for (int32_t s = m_head; s >= 0; s = m_next[static_cast<std::size_t>(s)]) slots.push_back(s);
    m_sorted.resize(static_cast<std::size_t>(m_n));
    m_begin.assign(static_cast<std::size_t>(m_n), 0);
    m_sortedEnd.assign(static_cast<std::size_t>(m_n), 0);
    m_complete.assign(static_cast<std::size_t>(m_n), 1);
    m_driftAtSorting.assign(static_cast<std::size_t>(m_n), m_drift);
    auto sortRow = [&](int64_t at, int) { buildSortedRow(slots[static_cast<std::size_t>(at)]); };
    if (control != nullptr) {
      runTasks(*control, static_cast<int64_t>(slots.size()), sortRow);
    } else {
      for (std::size_t at = 0; at < slots.size(); ++at) sortRow(static_cast<int64_t>(at), 0);
    }
    m_liveAtSorting = m_live;
  }

  // Returns the pair to join now; with `control`, a large search runs on its threads.
  Best findPair(const AnalysisControl* control) {
    Best best;
    const double factor = m_live - 2;
    std::vector<int32_t> slots;
    slots.reserve(static_cast<std::size_t>(m_live));
    for (int32_t i = m_head; i >= 0; i = m_next[static_cast<std::size_t>(i)]) slots.push_back(i);
    if (m_search == JoinSearch::exhaustive) {
      return searchRows(slots, control, best, [&](int32_t i, Best& mine, const std::atomic<double>&) {
        for (int32_t j = m_next[static_cast<std::size_t>(i)]; j >= 0; j = m_next[static_cast<std::size_t>(j)]) {
          consider(i, j, m_d.at(i, j), factor, mine);
        }
      });
    }
    // A good first bound: each row's first live entry.
    for (int32_t i : slots) {
      const std::vector<SortedEntry>& entries = m_sorted[static_cast<std::size_t>(i)];
      for (std::size_t at = m_begin[static_cast<std::size_t>(i)]; at < m_sortedEnd[static_cast<std::size_t>(i)]; ++at) {
        const int32_t j = m_slotOf[static_cast<std::size_t>(entries[at].cluster)];
        if (j >= 0) {
          consider(i, j, m_d.at(i, j), factor, best);
          break;
        }
      }
    }
    return searchRows(slots, control, best, [&](int32_t i, Best& mine, const std::atomic<double>& shared) {
      scanRow(i, factor, mine, shared);
    });
  }

  // Joins the pair `best` into a new node `node` of `tree`.
  void join(const Best& best, int32_t node, Tree& tree, const AnalysisControl* control) {
    const int32_t a = best.first, b = best.second;  // a has the lower rank
    const double factor = m_live - 2;
    const double dab = m_d.at(a, b);
    const double shift = (m_rowSum[static_cast<std::size_t>(a)] - m_rowSum[static_cast<std::size_t>(b)]) / factor;
    attach(tree, node, m_node[static_cast<std::size_t>(a)], (dab + shift) / 2);
    attach(tree, node, m_node[static_cast<std::size_t>(b)], (dab - shift) / 2);
    const int32_t keep = std::min(a, b), gone = std::max(a, b);
    // The bound allows for the most any R_k / (k - 2) grew in the step.
    const double oldFactor = m_live - 2, newFactor = m_live - 3;
    double largestGrowth = -std::numeric_limits<double>::infinity();
    double sumNew = 0;
    m_newDistances.clear();
    for (int32_t k = m_head; k >= 0; k = m_next[static_cast<std::size_t>(k)]) {
      if (k == a || k == b) continue;
      const double dak = m_d.at(a, k), dbk = m_d.at(b, k);
      const double duk = (dak + dbk - dab) / 2;
      double& sum = m_rowSum[static_cast<std::size_t>(k)];
      const double before = sum / oldFactor;
      sum = sum - dak - dbk + duk;
      largestGrowth = std::max(largestGrowth, sum / newFactor - before);
      m_d.at(keep, k) = duk;
      m_newDistances.push_back(duk);
      sumNew += duk;
    }
    if (m_live > 4) m_drift += largestGrowth;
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
    if (m_search != JoinSearch::pruned || m_live <= 3) return;
    std::vector<SortedEntry>().swap(m_sorted[static_cast<std::size_t>(gone)]);
    if (8 * m_live <= 7 * m_liveAtSorting) {
      sortAllRows(control);
      return;
    }
    m_driftAtSorting[static_cast<std::size_t>(keep)] = m_drift;
    buildSortedRow(keep, m_newDistances.data());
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

  // Returns the best of `seed` and of scan(i, best, sharedQ) over the rows
  // `slots`; the rows are shared out among the threads when there are many,
  // each share with its own best, the least Q found so far shared among
  // them to stop the scans sooner. The least pair under the tie rule is the
  // same however the rows were shared out.
  template <class Scan>
  Best searchRows(const std::vector<int32_t>& slots, const AnalysisControl* control, const Best& seed, Scan scan) {
    std::atomic<double> sharedQ{seed.q};
    const auto count = static_cast<int64_t>(slots.size());
    if (control == nullptr || m_live < parallelSearchFrom || workerCount(*control) == 1) {
      Best best = seed;
      for (int32_t i : slots) scan(i, best, sharedQ);
      return best;
    }
    const int64_t rowsPerTask = 64;
    const int64_t tasks = (count + rowsPerTask - 1) / rowsPerTask;
    std::vector<Best> found(static_cast<std::size_t>(tasks), seed);
    runTasks(*control, tasks, [&](int64_t task, int) {
      Best& mine = found[static_cast<std::size_t>(task)];
      const int64_t end = std::min(count, (task + 1) * rowsPerTask);
      for (int64_t at = task * rowsPerTask; at < end; ++at) {
        scan(slots[static_cast<std::size_t>(at)], mine, sharedQ);
        for (double q = sharedQ.load(std::memory_order_relaxed);
             mine.q < q && !sharedQ.compare_exchange_weak(q, mine.q, std::memory_order_relaxed);) {
        }
      }
    });
    Best best = seed;
    for (const Best& candidate : found) {
      if (candidate.first >= 0) consider(candidate, best);
    }
    return best;
  }

  // Takes `candidate` as `best` when it comes first under the tie rule.
  static void consider(const Best& candidate, Best& best) {
    if (candidate.q < best.q ||
        (candidate.q == best.q && (candidate.lowRank < best.lowRank ||
                                   (candidate.lowRank == best.lowRank && candidate.highRank < best.highRank)))) {
      best = candidate;
    }
  }

  void consider(int32_t i, int32_t j, double distance, double factor, Best& best) const {
    const double q = factor * distance - (m_rowSum[static_cast<std::size_t>(i)] + m_rowSum[static_cast<std::size_t>(j)]);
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

  // Scans the sorted row of slot i while its bound can still reach `best`:
  // Q = (k - 2) (d(i, j) - R_i / (k - 2) - R_j / (k - 2)) and R_j / (k - 2)
  // grew by at most the drift since the row was sorted, so
  // (k - 2) (key - R_i / (k - 2) - drift) is below every Q still to come.
  // The nearest clusters are the first to be joined, so the dead entries the
  // scan passed are dropped (the live ones moved up behind them), else every
  // step would pass them again.
  void scanRow(int32_t i, double factor, Best& best, const std::atomic<double>& sharedQ) {
    if (scanSortedRow(i, factor, best, sharedQ) || m_complete[static_cast<std::size_t>(i)] != 0) return;
    // A row cut short ran out before its bound stopped it: made anew from the
    // clusters alive now it holds their least keys; if that runs out too,
    // the whole row is scanned.
    buildSortedRow(i);
    if (scanSortedRow(i, factor, best, sharedQ) || m_complete[static_cast<std::size_t>(i)] != 0) return;
    for (int32_t j = m_head; j >= 0; j = m_next[static_cast<std::size_t>(j)]) {
      if (j != i) consider(i, j, m_d.at(i, j), factor, best);
    }
  }

  // Scans the sorted entries of slot i; returns whether the bound stopped the scan.
  bool scanSortedRow(int32_t i, double factor, Best& best, const std::atomic<double>& sharedQ) {
    std::vector<SortedEntry>& entries = m_sorted[static_cast<std::size_t>(i)];
    std::size_t& begin = m_begin[static_cast<std::size_t>(i)];
    const double shift =
        m_rowSum[static_cast<std::size_t>(i)] / factor + (m_drift - m_driftAtSorting[static_cast<std::size_t>(i)]);
    // The slack covers any difference in the rounding of the bound and of Q.
    const double slack = 1e-9 * factor * (std::abs(shift) + 1.0);
    double limit = std::min(best.q, sharedQ.load(std::memory_order_relaxed));
    std::size_t& sortedEnd = m_sortedEnd[static_cast<std::size_t>(i)];
    std::size_t at = begin;
    bool bounded = false;
    for (; at < entries.size(); ++at) {
      if (at == sortedEnd) sortFurther(entries, at, sortedEnd);
      const SortedEntry& entry = entries[at];
      if (factor * (entry.key - shift) - slack > limit) {
        bounded = true;
        break;
      }
      const int32_t j = m_slotOf[static_cast<std::size_t>(entry.cluster)];
      if (j >= 0) {
        consider(i, j, m_d.at(i, j), factor, best);
        limit = std::min(limit, best.q);
      }
    }
    std::size_t kept = at;
    for (std::size_t from = at; from-- > begin;) {
      if (m_slotOf[static_cast<std::size_t>(entries[from].cluster)] >= 0) entries[--kept] = entries[from];
    }
    begin = kept;
    return bounded;
  }

  // Makes slot s's entries of every cluster alive now, `distances` their
  // distances in the order of the live list (or null: read them from the
  // matrix), the first ones sorted by key.
  void buildSortedRow(int32_t s, const double* distances = nullptr) {
    std::vector<SortedEntry>& entries = m_sorted[static_cast<std::size_t>(s)];
    entries.clear();
    entries.reserve(static_cast<std::size_t>(m_live - 1));
    const double factor = m_live - 2;
    for (int32_t k = m_head; k >= 0; k = m_next[static_cast<std::size_t>(k)]) {
      if (k == s) continue;
      const double distance = distances != nullptr ? *distances++ : m_d.at(s, k);
      entries.push_back({distance - m_rowSum[static_cast<std::size_t>(k)] / factor, m_cluster[static_cast<std::size_t>(k)]});
    }
    const bool complete = entries.size() <= m_rowLimit;
    if (!complete) {
      auto byKey = [](const SortedEntry& x, const SortedEntry& y) { return x.key < y.key; };
      std::nth_element(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(m_rowLimit), entries.end(), byKey);
      entries.resize(m_rowLimit);
      entries.shrink_to_fit();
    }
    m_complete[static_cast<std::size_t>(s)] = complete ? 1 : 0;
    m_driftAtSorting[static_cast<std::size_t>(s)] = m_drift;
    m_begin[static_cast<std::size_t>(s)] = 0;
    m_sortedEnd[static_cast<std::size_t>(s)] = 0;
  }

  // Sorts the entries from `at` on further: the scans stop near the front,
  // so a row is sorted only as far as a scan reaches, in growing chunks.
  static void sortFurther(std::vector<SortedEntry>& entries, std::size_t at, std::size_t& sortedEnd) {
    const std::size_t chunk = std::max<std::size_t>(32, at);
    const auto first = entries.begin() + static_cast<std::ptrdiff_t>(at);
    const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), at + chunk));
    auto byKey = [](const SortedEntry& x, const SortedEntry& y) { return x.key < y.key; };
    if (middle != entries.end()) std::nth_element(first, middle, entries.end(), byKey);
    std::sort(first, middle, byKey);
    sortedEnd = static_cast<std::size_t>(middle - entries.begin());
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
  // The pruned search's sorted rows.
  int32_t m_liveAtSorting = 0;
  double m_drift = 0;                   // the sum of every step's largest growth of R / (k - 2)
  std::vector<double> m_driftAtSorting;  // per slot: the drift when its row was sorted
  std::vector<std::vector<SortedEntry>> m_sorted;
  std::vector<double> m_newDistances;  // the new cluster's, in the order of the live list
  std::vector<std::size_t> m_begin;      // per slot: where its live entries begin
  std::vector<std::size_t> m_sortedEnd;  // per slot: where its sorted entries end
  std::vector<char> m_complete;          // per slot: whether its row holds every cluster of its making
  std::size_t m_rowLimit;                // the entries a row keeps at most
};

}  // namespace

Tree buildNeighbourJoiningTree(DistanceMatrix& matrix, const std::vector<int32_t>& tieOrder,
                               const AnalysisControl* control, JoinSearch search, std::size_t sortedRowLimit) {
  const int32_t n = matrix.leafCount();
  if (n < 3) throw std::invalid_argument("neighbour joining needs at least 3 leaves");
  Tree tree;
  tree.leafCount = n;
  tree.nodes.resize(static_cast<std::size_t>(2 * n - 2));
  tree.rooted = false;
  std::optional<ProgressMeter> meter;
  if (control != nullptr) meter.emplace(*control, "neighbour joining", n - 3);
  Joining joining(matrix, tieOrder, search, sortedRowLimit);
  joining.sortAllRows(control);
  int32_t nextNode = n;
  while (joining.live() > 3) {
    joining.join(joining.findPair(control), nextNode++, tree, control);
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
