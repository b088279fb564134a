// The printed forms of an AMOVA: the table for people and two CSV tables for
// scripts (source,df,ssd,msd,sigma2,percent and statistic,value,p_value,permutations).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "amova/amova_analysis.h"
#include "amova/permutation_test.h"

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
};

// Returns the table for people, notes first.
std::string formatReport(const AmovaReport& report);

// Returns the two CSV tables, separated by an empty line (notes are not part of it).
std::string formatCsv(const AmovaReport& report);

}  // namespace velmora::amova
