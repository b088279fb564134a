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
// The search is pruned rather than exhaustive, and the tree is the one the
// exhaustive search finds (which stays available to check it). Q/(k - 2) =
// d(i, j) - R_i/(k - 2) - R_j/(k - 2): each cluster's row holds key = d(i, j)
// - R_j/(k - 2) for the clusters alive when it was made, and the scan of a
// row in ascending key stops once (k - 2) (key - R_i/(k - 2) - drift), a
// lower bound of every Q still in the row, exceeds the best Q found; drift is
// the sum of each step's largest growth of R/(k - 2) since the row was made
// (every pair is in the row of the later of its two clusters). Rows are
// sorted only as far as the scans reach, made anew whenever an eighth of the
// clusters are joined, and each step's scans are shared among the threads.
// The rows take at most 2 GiB: above 11585 leaves each keeps its least keys
// only, and a scan that runs past them makes the row anew (or, that failing
// too, scans the whole row).
#pragma once

#include <cstddef>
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
// threads; without, everything runs on the calling thread. `sortedRowLimit`
// caps the entries of a sorted row (0: as the 2 GiB allow).
Tree buildNeighbourJoiningTree(DistanceMatrix& matrix, const std::vector<int32_t>& tieOrder,
                               const AnalysisControl* control, JoinSearch search = JoinSearch::pruned,
                               std::size_t sortedRowLimit = 0);

}  // namespace velmora::trees
