// SPDX-License-Identifier: GPL-3.0-or-later
// The permutation tests of the three Phi-statistics.
//
// - Phi_ST: individuals are permuted among all populations (population sizes kept);
// - Phi_SC: individuals are permuted among the populations of their own region;
// - Phi_CT: whole populations are permuted among regions (each region keeps its
//   number of populations).
// p = (1 + permuted values >= the observed) / (1 + permutations); a permuted
// value within 1e-10 (relative) of the observed one counts as equal, so that
// rounding does not decide ties.
//
// Permutation i of a test draws from its own random stream made from (seed,
// test, i), and each permutation is computed by one thread in a fixed order:
// the p-values are the same for a seed whatever the thread count.
//
// A test reports its progress about twenty times a second and ends within a
// fraction of a second of a stop asked through its stop token: the workers
// look at it between bands of the walk, not only between permutations, since
// one permutation of a large design can take seconds. The permuted values
// themselves (for a histogram) are kept on request, by permutation number.
//
// Cost of one permutation of individuals: O(N) to draw the labels and gather
// each population's distinct fingerprints in ascending order, then one look-up
// in the triangle per pair of distinct fingerprints within a population,
// sum_p F_p(F_p-1)/2 (and, for Phi_ST with regions, also within each region,
// sum_g F_g(F_g-1)/2). Permutations run in batches that walk the triangle in
// bands, so each band is read from memory once per batch, not once per
// permutation. A permutation of populations costs O(sum_g P_g^2) additions of
// cross sums.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

#include "analysis/amova/amova_analysis.h"
#include "runfiles/run_file_readers.h"
#include "runfiles/distance_triangle.h"

namespace velmora::amova {

enum class PermutationTest { phiST = 1, phiSC = 2, phiCT = 3 };

struct PermutationSettings {
  int64_t permutations = 9999;
  uint64_t seed = 1;
  unsigned threadCount = 1;
  // Called on the calling thread, at most every 50 ms, with the permutations done so far.
  std::function<void(int64_t done, int64_t total)> progress;
  // A stop requested through it ends the test with AnalysisCancelled.
  std::stop_token stop;
  // How many permuted values to return, those of permutations 0, 1, ... (at
  // most the permutations); 0: none.
  int64_t keptValues = 0;
};

struct PermutationOutcome {
  int64_t permutations = 0;     // 0: not tested (no permutations, or the statistic is undefined)
  int64_t atLeastObserved = 0;  // permuted values >= the observed one
  double pValue = 0.0;          // NaN when not tested
  std::vector<double> permutedValues;  // of permutations 0, 1, ..., as many as kept
};

// Returns the outcome of `test` for the observed table `observed` of `design`
// (whose cross sums are `cross`); Phi_SC and Phi_CT need more than one region.
// Throws AnalysisCancelled when stopped through the settings' stop token.
PermutationOutcome runPermutationTest(PermutationTest test, const AmovaDesign& design,
                                      const DistanceTriangle& distances, const std::vector<double>& cross,
                                      const AmovaTable& observed, const PermutationSettings& settings);

// Returns the statistic `test` of `table`.
double statisticOf(PermutationTest test, const AmovaTable& table) noexcept;

}  // namespace velmora::amova
