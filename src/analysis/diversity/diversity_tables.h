// SPDX-License-Identifier: GPL-3.0-or-later
// The per-group tables of band patterns and diversity, from band counts.
//
// bands: loci with the band (b > 0), with b >= 0.05, private (b > 0 here
// and b = 0 in every other group scored there) and locally common (b >= 0.05
// here and b > 0 in at most 25 % or 50 % of the groups scored there).
// diversity: means over the loci scored in the group (N >= 1) of Na =
// [b > 0] + [0 < b < 1], Ne, I, h and uh, each with SE = sample standard
// deviation / sqrt(L), and the percentage of polymorphic loci; then the mean
// of every group's figure over the groups with individuals, with SE over them.
// A group without individuals has no figures (NaN).
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/diversity/allele_frequencies.h"
#include "analysis/diversity/diversity_settings.h"

namespace velmora::diversity {

struct BandsRow {
  int32_t bands = 0;
  int32_t bandsFivePercent = 0;
  int32_t privateBands = 0;
  int32_t locallyCommon25 = 0;
  int32_t locallyCommon50 = 0;
};

// Returns one row per group of `counts` (zeros for a group without individuals).
std::vector<BandsRow> bandsTable(const BandCounts& counts);

// A mean with its standard error; NaN where undefined.
struct Estimate {
  double mean = 0;
  double se = 0;
};

// Returns the mean of `values` and its SE (sample SD / sqrt(n)): mean NaN
// without values, SE NaN with fewer than two.
Estimate estimateOf(const std::vector<double>& values);

struct DiversityRow {
  double individuals = 0;  // the mean row: the mean over the groups
  double loci = 0;         // L, loci scored
  Estimate alleles;        // Na
  Estimate effectiveAlleles;
  Estimate shannon;
  Estimate heterozygosity;
  Estimate unbiased;
  int32_t unbiasedLoci = 0;  // loci where uh is defined (the mean row: groups with a uh)
  double percentPolymorphic = 0;
};

struct DiversityTable {
  std::vector<DiversityRow> rows;  // per group
  DiversityRow mean;               // over the groups with individuals
};

// Returns the diversity table of `counts` under `ploidy` and `rule`.
DiversityTable diversityTable(const BandCounts& counts, Ploidy ploidy, PolymorphismRule rule);

// One row of the loci table: every figure NaN when no individual was scored.
struct LocusRow {
  int32_t scored = 0;  // n
  AlleleFrequencies frequencies;
  LocusDiversity diversity;
};

// Returns the row of group `group` at locus `locus` (0-based) of `counts`.
LocusRow locusRow(const BandCounts& counts, std::size_t group, int32_t locus, Ploidy ploidy);

}  // namespace velmora::diversity
