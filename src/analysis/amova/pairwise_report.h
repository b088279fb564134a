// SPDX-License-Identifier: GPL-3.0-or-later
// The printed forms of pairwise Phi_PT: a matrix for people (Phi_PT below the
// diagonal, the p-values above, adjusted for the number of pairs tested
// unless the adjustment is none; eight populations to a block of 80
// columns, further blocks below; the populations' names as heads, shortened
// to fit with a key below) and a CSV table for scripts
//
//   population_1,name_1,population_2,name_2,phi_pt,p_value,p_adjusted,permutations
//
// one row per pair, the name columns empty without names.
//
// The desktop program shows and saves exactly these texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/euclidean/euclidean_check.h"
#include "analysis/amova/p_value_adjustment.h"
#include "analysis/amova/pairwise_phi.h"
#include "runfiles/population_names.h"

namespace velmora::amova {

struct PairwiseReport {
  std::string distancePath;
  int32_t fingerprintCount = 0;
  int64_t individualCount = 0;
  int64_t permutations = 0;
  uint64_t seed = 0;
  PairwiseResult result;
  std::vector<std::string> notes;
  PopulationNames populationNames;  // from a labels file; empty: none (the text shows numbers alone)
  std::string cloneCorrection;     // "" when not done
  std::string distanceCorrection;  // "" when not done
  // Whether the distances as read are Euclidean (its note goes to the error stream).
  EuclideanCheck check;
  PValueAdjustment adjustment = PValueAdjustment::holm;
};

// Returns the p-value of every pair of report.result.pairs adjusted by
// report.adjustment over the pairs tested; NaN for a pair not tested.
std::vector<double> adjustedPValues(const PairwiseReport& report);

// Returns the printf format of the matrix's p-values: as many decimals as the
// smallest p-value of `permutations` needs.
std::string pValueFormat(int64_t permutations);

// Returns the sentence that says how the p-values are adjusted ("The
// p-values are adjusted for the 6 pairs tested (Holm)."), "" without p-values.
std::string adjustmentSentence(const PairwiseReport& report);

// Returns the matrix for people, notes first.
std::string formatPairwiseReport(const PairwiseReport& report);

// Returns the CSV table (notes are not part of it).
std::string formatPairwiseCsv(const PairwiseReport& report);

// Returns the lines that go to the error stream with --csv: the notes, and
// the pairs whose individuals have fewer distinct arrangements than permutations.
std::vector<std::string> sideLines(const PairwiseReport& report);

}  // namespace velmora::amova
