// SPDX-License-Identifier: GPL-3.0-or-later
// Bootstrap support of a tree: B replicates, each with distances made anew
// from resampled data and its own tree, counted per clade (UPGMA) or per
// split (neighbour joining).
//
// Replicate r draws from its own random stream of (seed, r): first what the
// distances need (the resampled markers), then the order that breaks the
// ties of its tree, so that equal distances do not always fall the way the
// leaves are listed and support is not inflated by the input order. The
// counts therefore do not depend on the thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/random_stream.h"
#include "analysis/trees/distance_matrix.h"
#include "analysis/trees/tree.h"
#include "base/analysis_control.h"

namespace velmora::trees {

enum class TreeMethod { upgma, neighbourJoining };

// Fills `matrix` (of the tree's leaves) with the distances of one replicate,
// drawing from `stream`; called on any worker thread.
using ReplicateDistances = std::function<void(amova::RandomStream& stream, DistanceMatrix& matrix)>;

// Returns the random stream of replicate `replicate` under `seed`.
amova::RandomStream replicateStream(uint64_t seed, int64_t replicate);

// Returns, per node of `tree` (built by `method`), the number of the
// `replicates` replicates whose tree has its clade or split, on the
// control's threads (stage "bootstrap"). Replicates run side by side as far
// as their matrices, and the `scratchBytes` each call of `makeDistances`
// holds besides, fit in a few GiB, one after another beyond. Throws
// AnalysisCancelled.
std::vector<int64_t> countBootstrapSupport(const Tree& tree, TreeMethod method, int64_t replicates, uint64_t seed,
                                           const ReplicateDistances& makeDistances, const AnalysisControl& control,
                                           std::size_t scratchBytes = 0);

}  // namespace velmora::trees
