// SPDX-License-Identifier: GPL-3.0-or-later
// Pairwise Phi_PT: for every pair of populations p < q with individuals, the
// two-level AMOVA of the individuals of p and q alone, with the same
// distances: N = n_p + n_q, n0 = 2 n_p n_q / N,
// sigma2_a = (MSD_among - MSD_within) / n0, Phi_PT = sigma2_a / (sigma2_a + MSD_within).
// Negative estimates are kept as they are.
//
// Test: individuals are permuted between p and q (each population keeps its
// size); p = (1 + permuted values >= the observed) / (1 + permutations), a
// permuted value within 1e-10 (relative) of the observed one counting as
// equal. Permutation i of a pair draws from its own random stream of (seed,
// the two population numbers, i), so the p-values do not depend on the
// thread count, nor on which other pairs are computed.
//
// Cost: one pass of the triangle for the observed values; per permutation
// O(n_p + n_q) to draw it and one look-up per pair of distinct fingerprints
// of the smaller population: the larger one's sum of squares follows from
// x_Aᵀ Δ x_A, x_Aᵀ Δ c and cᵀ Δ c (c the pair's counts), the last two
// computed once per pair.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "runfiles/run_file_readers.h"
#include "base/analysis_control.h"
#include "analysis/euclidean/analysis_distances.h"
#include "analysis/amova/permutation_test.h"

namespace velmora::amova {

struct PairwiseSettings {
  int64_t permutations = 999;
  uint64_t seed = 1;
};

struct PairOutcome {
  int32_t first = 0;  // population numbers as in the files, first < second
  int32_t second = 0;
  int64_t firstSize = 0;
  int64_t secondSize = 0;
  double phiPT = 0.0;  // NaN when undefined (no degrees of freedom within)
  PermutationOutcome test;
};

struct PairwiseResult {
  std::vector<int32_t> populations;  // the numbers of the populations with individuals, ascending
  std::vector<PairOutcome> pairs;    // (1,2), (1,3), ..., (2,3), ... by population number
};

// Returns the number of distinct ways a permutation can share the
// individuals of two populations of `firstSize` and `secondSize` between
// them: C(n_p + n_q, n_p), or half of it when n_p = n_q (swapping the two
// groups gives the same Phi_PT); limit + 1 when there are more than `limit`.
int64_t distinctArrangements(int64_t firstSize, int64_t secondSize, int64_t limit);

// Returns the stream number of the permutations of the pair (first, second).
uint64_t pairStream(int32_t first, int32_t second) noexcept;

// Returns Phi_PT and its test for every pair of populations of `design` (or,
// when `onlyPairs` is not empty, for those pairs of population numbers, in
// that order). Throws AnalysisCancelled.
PairwiseResult pairwisePhiPT(const AmovaDesign& design, const AnalysisDistances& distances,
                             const PairwiseSettings& settings, const AnalysisControl& control,
                             const std::vector<std::pair<int32_t, int32_t>>& onlyPairs = {});

}  // namespace velmora::amova
