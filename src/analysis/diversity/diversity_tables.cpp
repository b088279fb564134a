// SPDX-License-Identifier: GPL-3.0-or-later
// The tables of band patterns and diversity.
#include "analysis/diversity/diversity_tables.h"

#include <cmath>
#include <limits>

namespace velmora::diversity {

namespace {

// Reduces band counts to per-group figures: bandsTable compares each group's bands with those of
// the other groups, while diversityTable collects one value per scored locus and hands the lists
// to estimateOf. A second round of estimateOf averages the groups' figures into the mean row. NaN
// stands for an undefined figure and is filtered out before averaging, because one NaN in a list
// would make the whole mean NaN.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace

std::vector<BandsRow> bandsTable(const BandCounts& counts) {
  const std::size_t groupCount = counts.groupCount();
  std::vector<BandsRow> rows(groupCount);
  for (int32_t l = 0; l < counts.locusCount; ++l) {
    // The groups scored here, and those of them with the band.
    int32_t scoredGroups = 0;
    int32_t withBand = 0;
    // This count must be complete before the loop below, since whether a band is private or
    // locally common depends on all groups at the locus. Groups with nobody scored here say
    // nothing about the band and stay out of both numbers.
    for (std::size_t g = 0; g < groupCount; ++g) {
      if (!counts.hasIndividuals(g) || counts.scoredAt(g, l) == 0) continue;
      ++scoredGroups;
      if (counts.presentAt(g, l) > 0) ++withBand;
    }
    for (std::size_t g = 0; g < groupCount; ++g) {
      if (!counts.hasIndividuals(g) || counts.scoredAt(g, l) == 0) continue;
      const int32_t present = counts.presentAt(g, l);
      if (present == 0) continue;
      BandsRow& row = rows[g];
      ++row.bands;
      if (withBand == 1) ++row.privateBands;
      if (!atLeastFivePercent(present, counts.scoredAt(g, l))) continue;
      ++row.bandsFivePercent;
      // Multiplying out keeps the share test in integers, free of rounding: of 8 scored groups, 2
      // with the band pass (8 <= 8) and 3 do not (12 > 8). With fewer than 4 scored groups no band
      // can pass the 25 % test.
      if (4 * withBand <= scoredGroups) ++row.locallyCommon25;
      if (2 * withBand <= scoredGroups) ++row.locallyCommon50;
    }
  }
  return rows;
}

Estimate estimateOf(const std::vector<double>& values) {
  Estimate estimate{notANumber, notANumber};
  if (values.empty()) return estimate;
  const double n = static_cast<double>(values.size());
  double sum = 0;
  for (double v : values) sum += v;
  estimate.mean = sum / n;
  if (values.size() < 2) return estimate;
  double squares = 0;
  for (double v : values) squares += (v - estimate.mean) * (v - estimate.mean);
  // For the values 1, 2, 1, 2 the mean is 1.5, the squares sum to 1 and the SE is sqrt(1 / 3) / 2,
  // about 0.289.
  estimate.se = std::sqrt(squares / (n - 1.0)) / std::sqrt(n);
  return estimate;
}

DiversityTable diversityTable(const BandCounts& counts, Ploidy ploidy, PolymorphismRule rule) {
  DiversityTable table;
  const std::size_t groupCount = counts.groupCount();
  table.rows.resize(groupCount);
  std::vector<double> na, ne, shannon, h, uh;
  // The mean row's columns, over the groups with individuals.
  std::vector<double> means[8];
  for (std::size_t g = 0; g < groupCount; ++g) {
    DiversityRow& row = table.rows[g];
    row.individuals = static_cast<double>(counts.individuals[g]);
    if (!counts.hasIndividuals(g)) {
      row = DiversityRow{0, notANumber, {notANumber, notANumber}, {notANumber, notANumber},
                         {notANumber, notANumber},  {notANumber, notANumber}, {notANumber, notANumber}, 0,
                         notANumber};
      continue;
    }
    na.clear();
    ne.clear();
    shannon.clear();
    h.clear();
    uh.clear();
    int32_t polymorphic = 0;
    for (int32_t l = 0; l < counts.locusCount; ++l) {
      const int32_t n = counts.scoredAt(g, l);
      if (n == 0) continue;
      const int32_t b = counts.presentAt(g, l);
      // Of 10 scored individuals, b = 0 gives 0, b = 4 gives 2 and b = 10 gives 1.
      na.push_back((b > 0 ? 1.0 : 0.0) + (b > 0 && b < n ? 1.0 : 0.0));
      const LocusDiversity d = locusDiversity(b, n, ploidy);
      ne.push_back(d.effectiveAlleles);
      shannon.push_back(d.shannon);
      h.push_back(d.heterozygosity);
      // Undefined values are left out, so the mean of uh can rest on fewer loci than that of h;
      // unbiasedLoci records how many.
      if (!std::isnan(d.unbiased)) uh.push_back(d.unbiased);
      if (isPolymorphic(b, n, rule, ploidy)) ++polymorphic;
    }
    row.loci = static_cast<double>(na.size());
    row.alleles = estimateOf(na);
    row.effectiveAlleles = estimateOf(ne);
    row.shannon = estimateOf(shannon);
    row.heterozygosity = estimateOf(h);
    row.unbiased = estimateOf(uh);
    row.unbiasedLoci = static_cast<int32_t>(uh.size());
    row.percentPolymorphic = na.empty() ? notANumber : 100.0 * polymorphic / static_cast<double>(na.size());
    // A column's position here is its index into means, and the mean row below reads it back by
    // the same number.
    const double columns[8] = {row.individuals,           row.loci,         row.alleles.mean,
                               row.effectiveAlleles.mean, row.shannon.mean, row.heterozygosity.mean,
                               row.unbiased.mean,         row.percentPolymorphic};
    for (int c = 0; c < 8; ++c) {
      // A group with individuals but no scored locus still adds its size and 0 loci; its NaN
      // figures are dropped.
      if (!std::isnan(columns[c])) means[c].push_back(columns[c]);
    }
  }
  DiversityRow& mean = table.mean;
  mean.individuals = estimateOf(means[0]).mean;
  mean.loci = estimateOf(means[1]).mean;
  mean.alleles = estimateOf(means[2]);
  mean.effectiveAlleles = estimateOf(means[3]);
  mean.shannon = estimateOf(means[4]);
  mean.heterozygosity = estimateOf(means[5]);
  mean.unbiased = estimateOf(means[6]);
  mean.unbiasedLoci = static_cast<int32_t>(means[6].size());
  mean.percentPolymorphic = estimateOf(means[7]).mean;
  return table;
}

LocusRow locusRow(const BandCounts& counts, std::size_t group, int32_t locus, Ploidy ploidy) {
  LocusRow row;
  row.scored = counts.scoredAt(group, locus);
  if (row.scored == 0) {
    row.frequencies = {notANumber, notANumber, notANumber};
    row.diversity = {notANumber, notANumber, notANumber, notANumber};
    return row;
  }
  const int32_t present = counts.presentAt(group, locus);
  row.frequencies = alleleFrequencies(present, row.scored, ploidy);
  row.diversity = locusDiversity(present, row.scored, ploidy);
  return row;
}

}  // namespace velmora::diversity
