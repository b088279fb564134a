// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis of molecular variance (Excoffier, Smouse & Quattro 1992).
//
// For a set of individuals in which fingerprint a occurs n_a times (n in all),
// SSD(set) = (1/2n) sum_a sum_b n_a n_b d_ab, d_ab being the squared distance of
// the distance file. All sums of squares come from one P x P table of cross
// sums C_pq = sum_a sum_b x_pa x_qb d_ab (x_p: the counts of population p):
// SSD(population p) = C_pp / 2n_p, SSD(region g) = sum over p, q in g of C_pq / 2N_g,
// SSD_total = sum of all C_pq / 2N. The table is built from one pass over the
// triangle, and whole populations can then be moved between regions at the
// cost of a few additions.
#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

#include "runfiles/run_file_readers.h"
#include "runfiles/distance_triangle.h"

namespace velmora::amova {

struct SumsOfSquares {
  double total = 0.0;
  double withinRegions = 0.0;      // SSD_WG: sum over regions, populations pooled
  double withinPopulations = 0.0;  // SSD_WP: sum over populations
};

// The sizes the variance components depend on: which region each population
// is in (0-based) and how many individuals it holds.
struct AmovaLayout {
  std::vector<int64_t> populationSizes;
  std::vector<int32_t> regionOfPopulation;
  int32_t regionCount = 0;
};

// Degrees of freedom and the size coefficients n, n' and n'' of a layout.
struct AmovaCoefficients {
  bool threeLevel = false;  // more than one region
  int64_t individualCount = 0;
  int64_t dfAmongRegions = 0;
  int64_t dfAmongPopulations = 0;
  int64_t dfWithinPopulations = 0;
  int64_t dfTotal = 0;
  double n = 0.0;
  double nPrime = 0.0;
  double nDoublePrime = 0.0;
};

// One row of the table: a source of variation. Undefined values are NaN.
struct AmovaRow {
  int64_t df = 0;
  double ssd = 0.0;
  double msd = 0.0;
  double sigma2 = 0.0;
  double percent = 0.0;
};

struct AmovaTable {
  bool threeLevel = false;
  AmovaRow amongRegions;       // three levels only
  AmovaRow amongPopulations;   // within regions when three levels
  AmovaRow withinPopulations;
  AmovaRow total;
  double phiST = 0.0;
  double phiSC = 0.0;  // three levels only
  double phiCT = 0.0;  // three levels only
};

// Returns the layout of `design`.
AmovaLayout layoutOf(const AmovaDesign& design);

// Returns the degrees of freedom and size coefficients of `layout` (at least one individual).
AmovaCoefficients amovaCoefficients(const AmovaLayout& layout);

// Returns the table for the sums of squares `sums` under `coefficients`;
// values whose degrees of freedom or denominators are 0 are NaN.
AmovaTable amovaTable(const AmovaCoefficients& coefficients, const SumsOfSquares& sums);

// Returns the P x P cross sums C (row-major, symmetric) of `design` over
// `distances`, computed with up to `threadCount` threads; the result does not
// depend on the thread count. Throws AnalysisCancelled when stopped through `stop`.
std::vector<double> crossSums(const AmovaDesign& design, const DistanceTriangle& distances, unsigned threadCount,
                              std::stop_token stop = {});

// Returns the sums of squares of `layout` from its cross sums.
SumsOfSquares sumsOfSquares(const std::vector<double>& cross, const AmovaLayout& layout);

// Returns the sum of squares within regions alone (the part that moves when
// populations change regions).
double withinRegionsSum(const std::vector<double>& cross, const AmovaLayout& layout);

}  // namespace velmora::amova
