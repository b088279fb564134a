// The printed forms of pairwise Phi_PT: a matrix for people (Phi_PT below the
// diagonal, p-values above; eight populations to a block of 80 columns,
// further blocks below) and a CSV table for scripts
// (population_1,population_2,phi_pt,p_value,permutations, one row per pair).
//
// The desktop program shows and saves exactly these texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/euclidean/euclidean_check.h"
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
  std::string distanceCorrection;  // "" when not done  // Whether the distances as read are Euclidean (its note goes to
                                   // the error stream).
  EuclideanCheck check;
};

// Returns the matrix for people, notes first.
std::string formatPairwiseReport(const PairwiseReport& report);

// Returns the CSV table (notes are not part of it).
std::string formatPairwiseCsv(const PairwiseReport& report);

// Returns the lines that go to the error stream with --csv.
std::vector<std::string> sideLines(const PairwiseReport& report);

}  // namespace velmora::amova
