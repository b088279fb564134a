// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/population_distances.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace velmora::trees {

// Any `which` other than nei1972 gives the 1978 value, phiPT included, so callers have to pass one
// of the two Nei distances.
double neiValue(const diversity::NeiDistance& pair, PopulationDistance which) {
  return which == PopulationDistance::nei1972 ? pair.distance1972 : pair.distance1978;
}

DistanceMatrix neiMatrix(const std::vector<diversity::NeiDistance>& pairs, const std::vector<std::size_t>& groups,
                         PopulationDistance which) {
  // The inverse of `groups`, which may skip numbers: with groups {0, 2, 5}, group 5 is leaf 2. A
  // pair that names a group not listed makes at() below throw std::out_of_range.
  std::map<std::size_t, int32_t> leafOf;
  for (std::size_t k = 0; k < groups.size(); ++k) leafOf[groups[k]] = static_cast<int32_t>(k);
  DistanceMatrix matrix(static_cast<int32_t>(groups.size()));
  for (const diversity::NeiDistance& pair : pairs) {
    matrix.at(leafOf.at(pair.first), leafOf.at(pair.second)) = neiValue(pair, which);
  }
  return matrix;
}

// Only the loci are drawn anew; groups and individuals are copied as they are. A locus drawn twice
// fills two columns, and `columns` may be of any length, since the sample takes its locus count
// from it.
diversity::BandCounts resampleLoci(const diversity::BandCounts& counts, const std::vector<int32_t>& columns) {
  diversity::BandCounts sample;
  sample.groups = counts.groups;
  sample.individuals = counts.individuals;
  sample.locusCount = static_cast<int32_t>(columns.size());
  sample.scored.resize(counts.groupCount() * columns.size());
  sample.present.resize(counts.groupCount() * columns.size());
  for (std::size_t g = 0; g < counts.groupCount(); ++g) {
    for (std::size_t t = 0; t < columns.size(); ++t) {
      // Counts lie group by group, one entry per drawn locus: with 3 loci drawn, group 1 at t = 2
      // goes to index 1 * 3 + 2 = 5.
      sample.scored[g * columns.size() + t] = counts.scoredAt(g, columns[t]);
      sample.present[g * columns.size() + t] = counts.presentAt(g, columns[t]);
    }
  }
  return sample;
}

void fillNeiDistances(const diversity::BandCounts& counts, const std::vector<std::size_t>& groups,
                      PopulationDistance which, diversity::Ploidy ploidy, const DistanceMatrix& whole,
                      DistanceMatrix& matrix) {
  const auto n = static_cast<int32_t>(groups.size());
  // Only the places j < i are filled, one for each pair; row i therefore has i values and row 0
  // none.
  for (int32_t i = 1; i < n; ++i) {
    double* row = matrix.row(i);
    for (int32_t j = 0; j < i; ++j) {
      // The groups in ascending order, as the diversity analysis pairs them.
      const double value = neiValue(
          diversity::neiDistance(counts, groups[static_cast<std::size_t>(j)], groups[static_cast<std::size_t>(i)], ploidy),
          which);
      // `whole` must have the same leaf order as `matrix`. Its value is taken unchecked, so a pair
      // that is not finite there either stays so.
      row[j] = std::isfinite(value) ? value : whole.row(i)[j];
    }
  }
}

void fillPhiDistances(const amova::PairwiseResult& result, const DistanceMatrix* whole, DistanceMatrix& matrix) {
  // Pairs name populations by number while the matrix counts leaves from 0, so the numbers are
  // translated first.
  std::map<int32_t, int32_t> leafOf;
  for (std::size_t k = 0; k < result.populations.size(); ++k) {
    leafOf[result.populations[k]] = static_cast<int32_t>(k);
  }
  for (const amova::PairOutcome& pair : result.pairs) {
    const int32_t first = leafOf.at(pair.first);
    const int32_t second = leafOf.at(pair.second);
    const bool defined = std::isfinite(pair.phiPT);
    // The condition reads (defined || whole == nullptr), so `whole` is dereferenced only when it
    // was given. An infinite Phi_PT is replaced just as NaN is.
    matrix.at(first, second) = defined || whole == nullptr ? pair.phiPT : whole->at(first, second);
  }
}

// Reads the matrix as one run of valueCount() values starting at row 0. NaN compares false with 0
// and is not counted.
int64_t negativeDistanceCount(const DistanceMatrix& matrix) {
  const double* values = matrix.row(0);
  return std::count_if(values, values + matrix.valueCount(), [](double value) { return value < 0; });
}

// Walks the same run of values as negativeDistanceCount(), which finds nothing once this has run,
// so a count for the report has to be taken before. NaN stays NaN.
void zeroNegativeDistances(DistanceMatrix& matrix) {
  double* values = matrix.row(0);
  std::replace_if(values, values + matrix.valueCount(), [](double value) { return value < 0; }, 0.0);
}

}  // namespace velmora::trees
