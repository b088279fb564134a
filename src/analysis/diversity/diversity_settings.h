// SPDX-License-Identifier: GPL-3.0-or-later
// The choices of the diversity and differentiation analysis: how the
// individuals are grouped, the ploidy the frequencies assume, the rule of a
// polymorphic locus, the loci of Lynch & Milligan's estimator and the
// permutation test of its Fst.
#pragma once

#include <cstdint>

namespace velmora::diversity {

enum class GroupBy { population, region };

// How allele frequencies follow from the share b of individuals with the band.
enum class Ploidy {
  diploid,  // Hardy-Weinberg: q = sqrt(1 - b), p = 1 - q
  haploid,  // p = b, q = 1 - b
};

// When a locus counts as polymorphic in a group.
enum class PolymorphismRule {
  anyVariation,  // some individuals with the band and some without: 0 < b < 1
  fivePercent,   // the allele frequency p within 0.05 <= p <= 0.95
};

struct DiversitySettings {
  GroupBy groupBy = GroupBy::population;
  Ploidy ploidy = Ploidy::diploid;
  PolymorphismRule polymorphism = PolymorphismRule::anyVariation;
  int32_t lmMinAbsent = 3;  // Lynch & Milligan: individuals without the band every group needs at a locus
  int64_t permutations = 999;
  uint64_t seed = 1;
};

}  // namespace velmora::diversity
