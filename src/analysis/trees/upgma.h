// SPDX-License-Identifier: GPL-3.0-or-later
// UPGMA (average linkage) by the nearest-neighbour chain, in O(n^2) time and
// in place on the distance matrix (O(n) memory besides).
//
// Two clusters at average distance h merge into a node at height h/2; each
// branch is its parent's height less its child's, so the patristic distance
// of two leaves is the average distance at which they merged. Average linkage
// is reducible, so the chain yields the same merges as joining the closest
// pair of all at every step; among equal distances the chain keeps the
// cluster it came from (which ends every chain) and otherwise takes the
// cluster whose first leaf in the tie order comes first, and a new chain
// starts at the cluster first in that order. With tied distances the tree
// is therefore one of the equally good UPGMA trees, fixed by the tie order.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/trees/distance_matrix.h"
#include "analysis/trees/tree.h"
#include "base/analysis_control.h"

namespace velmora::trees {

// Returns the UPGMA tree of the leaves of `matrix` (at least 2), which it
// consumes. `tieOrder` gives each leaf's place in the order that breaks
// ties (empty: the leaves' own order). With `control` the merges are
// reported (stage "UPGMA") and a stop is honoured; without, neither.
Tree buildUpgmaTree(DistanceMatrix& matrix, const std::vector<int32_t>& tieOrder, const AnalysisControl* control);

}  // namespace velmora::trees
