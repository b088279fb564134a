// SPDX-License-Identifier: GPL-3.0-or-later
// The distances between marker rows (individuals or fingerprints) for a tree,
// in double precision from the counts a, b, c and m of each pair on the
// markers scored in both (tree_measure.h). A pair with a + b + c = 0 (no
// marker present in either) is at distance 0 under Jaccard, Dice and Huff;
// the caller learns how many such pairs there are. A pair that shares no
// scored marker has no distance: the whole data refuse it, and a bootstrap
// replicate takes that pair's distance from the whole data instead.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/trees/distance_matrix.h"
#include "analysis/trees/tree_measure.h"
#include "base/analysis_control.h"
#include "prep/data_set.h"

namespace velmora::trees {

struct PairCounts {
  int32_t a = 0;         // present in both
  int32_t b = 0;         // present in the first only
  int32_t c = 0;         // present in the second only
  int32_t compared = 0;  // m: scored in both
};

// Returns the counts of rows i and j (1-based) of `rows`.
PairCounts countPair(const MarkerRows& rows, int32_t i, int32_t j);

// Returns the distance of `counts` under `measure`, the rows having
// `keptMarkers` markers in all (Excoffier's scale). Precondition: counts.compared > 0.
double distanceOf(TreeMeasure measure, const PairCounts& counts, int32_t keptMarkers);

struct MarkerDistances {
  DistanceMatrix matrix;                   // leaf k = row k + 1
  int64_t pairsWithoutPresentMarker = 0;  // pairs with a + b + c = 0
  // The first pair (i < j, 0-based leaves) that shares no scored marker; its
  // distance is left at 0.
  std::optional<std::pair<int32_t, int32_t>> firstPairWithoutScoredMarker;
};

// Returns the distances between all rows of `rows` on the control's threads
// (stage "distances"); the values do not depend on the thread count.
MarkerDistances computeMarkerDistances(const MarkerRows& rows, TreeMeasure measure, const AnalysisControl& control);

// Fills `matrix` with the distances between the rows of `replicate` (the
// resampled markers of `whole`, row for row) on the calling thread; a pair
// that shares no scored marker in `replicate` takes its distance in `whole`.
void fillReplicateDistances(const MarkerRows& replicate, const MarkerRows& whole, TreeMeasure measure,
                            DistanceMatrix& matrix);

// Returns the present markers of every row of `rows`, for fillDistanceRow().
std::vector<int32_t> presentCounts(const MarkerRows& rows);

// Fills out[0..leaf-1] with the distances of leaf `leaf` (row leaf + 1) to
// the leaves before it, as computeMarkerDistances() does (a pair without a
// scored marker in common at 0); `present` is presentCounts(rows).
void fillDistanceRow(const MarkerRows& rows, const std::vector<int32_t>& present, TreeMeasure measure, int32_t leaf,
                     double* out);

// Returns the rows of `rows` with marker t of the result being marker
// columns[t] (0-based) of `rows`: a bootstrap sample of its markers.
MarkerRows resampleMarkers(const MarkerRows& rows, const std::vector<int32_t>& columns);

}  // namespace velmora::trees
