// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/bootstrap_support.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "analysis/trees/neighbour_joining.h"
#include "analysis/trees/tree_splits.h"
#include "analysis/trees/upgma.h"

namespace velmora::trees {

namespace {

// The stream family of the trees' replicates, apart from the permutation tests'.
constexpr uint64_t bootstrapStreams = 0x7472656573ull;  // "trees"

// What replicates may hold at once: beyond it they run one at a time.
constexpr std::size_t replicateMemoryBudget = std::size_t{4} << 30;

}  // namespace

amova::RandomStream replicateStream(uint64_t seed, int64_t replicate) {
  return amova::RandomStream(seed, bootstrapStreams, static_cast<uint64_t>(replicate));
}

std::vector<int64_t> countBootstrapSupport(const Tree& tree, TreeMethod method, int64_t replicates, uint64_t seed,
                                           const ReplicateDistances& makeDistances, const AnalysisControl& control,
                                           std::size_t scratchBytes) {
  const int32_t n = tree.leafCount;
  const bool unrooted = method == TreeMethod::neighbourJoining;
  const TreeSplits observed(tree, unrooted);
  // The matrix, and for neighbour joining its sorted rows (16 bytes a pair each way: four times the matrix).
  const std::size_t replicateBytes =
      DistanceMatrix::rowOffset(n) * sizeof(double) * (unrooted ? 5 : 1) + static_cast<std::size_t>(n) * 64 +
      scratchBytes;
  const int threadLimit =
      static_cast<int>(std::clamp<std::size_t>(replicateMemoryBudget / std::max<std::size_t>(replicateBytes, 1), 1, 4096));
  const int workers = workerCount(control, threadLimit);
  std::vector<std::vector<int64_t>> counts(static_cast<std::size_t>(workers),
                                           std::vector<int64_t>(tree.nodes.size(), 0));
  std::vector<std::unique_ptr<DistanceMatrix>> matrices(static_cast<std::size_t>(workers));
  ProgressMeter meter(control, "bootstrap", replicates);
  runTasks(
      control, replicates,
      [&](int64_t replicate, int worker) {
        std::unique_ptr<DistanceMatrix>& matrix = matrices[static_cast<std::size_t>(worker)];
        if (!matrix) matrix = std::make_unique<DistanceMatrix>(n);
        amova::RandomStream stream = replicateStream(seed, replicate);
        makeDistances(stream, *matrix);
        // The tie order: a uniform permutation of the leaves (Fisher-Yates).
        std::vector<int32_t> tieOrder(static_cast<std::size_t>(n));
        std::iota(tieOrder.begin(), tieOrder.end(), 0);
        amova::shuffle(stream, tieOrder.data(), tieOrder.size());
        const Tree replicateTree = unrooted ? buildNeighbourJoiningTree(*matrix, tieOrder, nullptr)
                                            : buildUpgmaTree(*matrix, tieOrder, nullptr);
        std::vector<int64_t>& mine = counts[static_cast<std::size_t>(worker)];
        for (int32_t node : observed.nodesFoundIn(TreeSplits(replicateTree, unrooted))) {
          ++mine[static_cast<std::size_t>(node)];
        }
        meter.add(1);
      },
      &meter, threadLimit);
  meter.report();
  std::vector<int64_t> total(tree.nodes.size(), 0);
  for (const std::vector<int64_t>& mine : counts) {
    for (std::size_t node = 0; node < total.size(); ++node) total[node] += mine[node];
  }
  return total;
}

}  // namespace velmora::trees
