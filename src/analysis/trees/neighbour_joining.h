// SPDX-License-Identifier: GPL-3.0-or-later
// Neighbour joining (Saitou & Nei 1987) with the formulas of Studier &
// Keppler (1988), as ape::nj computes it, exactly: at every step with k
// clusters the pair (i, j) of least Q = (k - 2) d(i, j) - (R_i + R_j), R the
// sums of the distances, is joined; branch lengths d(i, j)/2 ± (R_i - R_j) /
// (2 (k - 2)); the new cluster u is at (d(i, k) + d(j, k) - d(i, j))/2 from
// each other cluster k. The last three clusters meet at the basal
// trichotomy. Negative branch lengths stay as computed.
//
// Ties: of pairs with equal Q, the one whose clusters' first places in the
// tie order, the lower then the higher, come first.
//
// The search is pruned rather than exhaustive: each cluster keeps the
// distances to the clusters that existed when it was made, sorted (a prefix
// of them when they would not fit in the budget), and a row is scanned only
// while (k - 2) d - (R_i + R_max), a lower bound of Q, can still reach the
// best Q found. The tree is the one the exhaustive search finds, which stays
// available to check it.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/trees/distance_matrix.h"
#include "analysis/trees/tree.h"
#include "base/analysis_control.h"

namespace velmora::trees {

enum class JoinSearch { pruned, exhaustive };

// Returns the unrooted neighbour-joining tree of the leaves of `matrix` (at
// least 3), which it consumes; its root is the basal trichotomy. `tieOrder`
// as for buildUpgmaTree(). With `control` the joins are reported (stage
// "neighbour joining"), a stop is honoured and the first sorting runs on its
// threads; without, everything runs on the calling thread.
Tree buildNeighbourJoiningTree(DistanceMatrix& matrix, const std::vector<int32_t>& tieOrder,
                               const AnalysisControl* control, JoinSearch search = JoinSearch::pruned);

}  // namespace velmora::trees
