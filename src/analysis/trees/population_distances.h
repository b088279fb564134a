// SPDX-License-Identifier: GPL-3.0-or-later
// The distances between the populations of a tree, as a matrix of its
// leaves: Nei's (1972 or 1978) from the band counts of the diversity
// analysis, or pairwise Phi_PT from the pairwise analysis; and the
// bootstrap sample of the loci of band counts.
//
// A replicate's pair whose distance is undefined or infinite (no locus in
// common among the loci drawn, a Phi_PT of 0/0) takes the distance of the
// whole data, as a replicate's pair of individuals without a scored marker
// in common does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/amova/pairwise_phi.h"
#include "analysis/diversity/allele_frequencies.h"
#include "analysis/diversity/nei_distances.h"
#include "analysis/trees/distance_matrix.h"
#include "analysis/trees/population_distance.h"

namespace velmora::trees {

// Returns Nei's distance `which` (nei1972 or nei1978) of `pair`: NaN where
// it is undefined, infinity where the identity is 0.
double neiValue(const diversity::NeiDistance& pair, PopulationDistance which);

// Returns the matrix of `pairs` (neiDistances() of `counts`) under `which`,
// leaf k being group groups[k] of the counts (the groups with individuals,
// ascending); undefined and infinite values stay as they are.
DistanceMatrix neiMatrix(const std::vector<diversity::NeiDistance>& pairs, const std::vector<std::size_t>& groups,
                         PopulationDistance which);

// Returns the band counts of `counts` at loci columns[t] (0-based), locus t
// of the result: a bootstrap sample of its loci.
diversity::BandCounts resampleLoci(const diversity::BandCounts& counts, const std::vector<int32_t>& columns);

// Fills `matrix` with the distances `which` between the groups `groups` of
// `counts` on the calling thread; a pair without a finite distance takes its
// value in `whole`.
void fillNeiDistances(const diversity::BandCounts& counts, const std::vector<std::size_t>& groups,
                      PopulationDistance which, diversity::Ploidy ploidy, const DistanceMatrix& whole,
                      DistanceMatrix& matrix);

// Fills `matrix` with the Phi_PT of `result`, leaf k being population
// result.populations[k]; a pair whose Phi_PT is undefined takes its value
// in `whole` (when given; NaN stays otherwise).
void fillPhiDistances(const amova::PairwiseResult& result, const DistanceMatrix* whole, DistanceMatrix& matrix);

// Returns how many values of `matrix` are negative.
int64_t negativeDistanceCount(const DistanceMatrix& matrix);

// Sets every negative value of `matrix` to 0.
void zeroNegativeDistances(DistanceMatrix& matrix);

}  // namespace velmora::trees
