// SPDX-License-Identifier: GPL-3.0-or-later
// Lynch & Milligan's Fst of groups of individuals with its permutation test.
//
// The loci are chosen once on the observed data (lynchMilliganLoci) and
// every permutation uses them. A permutation deals the individuals of the
// groups with individuals out anew, each group keeping its size, and counts
// the bands of its groups from the fingerprints' bit rows (eight loci a byte
// at a time); p = (1 + permuted Fst >= Fst - 1e-10 max(1, |Fst|)) / (1 + N).
// Permutation i draws from its own random stream of (seed, i), so p does not
// depend on the number of threads. A permutation that leaves a group with no
// individual scored at a locus averages that group, and its pairs, over the
// loci where they are scored.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/diversity/allele_frequencies.h"
#include "analysis/diversity/differentiation.h"
#include "analysis/diversity/diversity_settings.h"
#include "base/analysis_control.h"
#include "prep/fingerprints.h"

namespace velmora::diversity {

struct FstTest {
  int64_t permutations = 0;  // done; 0 when there is nothing to test
  int64_t atLeastObserved = 0;
  double pValue = 0;  // NaN without a test
};

struct LynchMilligan {
  int32_t minAbsent = 0;
  std::vector<int32_t> loci;  // 0-based, as chosen on the observed data
  int32_t groupsWithIndividuals = 0;
  LynchMilliganValues values;  // NaN without loci
  FstTest test;
};

// The stream number of the Fst permutations.
inline constexpr uint64_t fstStream = 1;

// Returns Lynch & Milligan's statistics of `groups` (their band counts
// `counts`) and, with settings.permutations > 0, the test of Fst, on the
// worker group. Throws AnalysisCancelled.
LynchMilligan lynchMilligan(const FingerprintTable& fingerprints, const std::vector<Group>& groups,
                            const BandCounts& counts, const DiversitySettings& settings,
                            const AnalysisControl& control);

}  // namespace velmora::diversity
