// SPDX-License-Identifier: GPL-3.0-or-later
// Nei's genetic identity and distances between groups, from band counts.
//
// Over the loci scored in both groups X and Y: J_X = p_X^2 + q_X^2,
// J_XY = p_X p_Y + q_X q_Y; I = mean J_XY / sqrt(mean J_X mean J_Y) and
// D = -ln I (Nei 1972). The unbiased distance (Nei 1978) puts
// (2n J_X - 1) / (2n - 1) for J_X at each locus ((n J_X - 1) / (n - 1) for
// haploids; n the individuals scored there) and keeps J_XY. A negative
// distance is kept as it is; J_XY = 0 at every locus gives an infinite one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/diversity/allele_frequencies.h"
#include "base/analysis_control.h"

namespace velmora::diversity {

// Why a distance is undefined (NaN).
enum class DistanceGap {
  none,
  noCommonLocus,     // the two groups share no scored locus
  singleIndividual,  // Nei 1978, haploid: one group has one individual scored at a shared locus
  notPositive,       // Nei 1978: a mean unbiased identity J_X is not positive
};

struct NeiDistance {
  std::size_t first = 0;  // indices of the groups in the band counts, first < second
  std::size_t second = 0;
  int32_t commonLoci = 0;
  double identity = 0;      // Nei 1972
  double distance1972 = 0;  // infinite when I = 0
  double distance1978 = 0;
  DistanceGap gap1978 = DistanceGap::none;
};

// Returns the identity and both distances of groups `first` and `second` of `counts`.
NeiDistance neiDistance(const BandCounts& counts, std::size_t first, std::size_t second, Ploidy ploidy);

// Returns the distances of every pair of groups with individuals, in the
// order (1,2), (1,3), ..., (2,3), ..., on the worker group. Throws AnalysisCancelled.
std::vector<NeiDistance> neiDistances(const BandCounts& counts, Ploidy ploidy, const AnalysisControl& control);

}  // namespace velmora::diversity
