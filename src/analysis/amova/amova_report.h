// SPDX-License-Identifier: GPL-3.0-or-later
// The printed forms of an AMOVA: the table for people and two CSV tables for
// scripts (source,df,ssd,msd,sigma2,percent and statistic,value,p_value,permutations).
//
// The desktop program shows and saves exactly these texts, so that its tables
// and CSV files equal the command line's byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/amova/amova_analysis.h"
#include "analysis/euclidean/euclidean_check.h"
#include "analysis/amova/permutation_test.h"
#include "runfiles/population_names.h"

namespace velmora::amova {

struct StatisticTest {
  std::string name;  // "Phi_ST", "Phi_SC", "Phi_CT"
  double value = 0.0;
  PermutationOutcome outcome;
};

struct AmovaReport {
  std::string distancePath;
  int32_t fingerprintCount = 0;
  int64_t individualCount = 0;
  int64_t populationCount = 0;
  int64_t regionCount = 0;
  uint64_t seed = 0;
  AmovaTable table;
  std::vector<StatisticTest> tests;
  std::vector<std::string> notes;
  std::vector<int32_t> populationNumbers;  // of the populations taking part, in region order
  PopulationNames populationNames;         // from a labels file; empty: none (the text shows numbers alone)
  // Lines on how the input was changed before the analysis: the clone
  // correction and the correction of the distances ("" when not done).
  std::string cloneCorrection;
  std::string distanceCorrection;  // Whether the distances as read are Euclidean (its note goes to the error stream).
  EuclideanCheck check;
};

// Returns the lines that go to the error stream with --csv: the notes, then
// the clone and distance corrections.
std::vector<std::string> sideLines(const AmovaReport& report);

// Returns the table for people, notes first.
std::string formatReport(const AmovaReport& report);

// Returns the two CSV tables, separated by an empty line (notes are not part of it).
std::string formatCsv(const AmovaReport& report);

}  // namespace velmora::amova
