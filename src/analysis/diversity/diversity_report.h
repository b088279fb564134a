// SPDX-License-Identifier: GPL-3.0-or-later
// Everything one analysis of diversity and differentiation found, and its
// printed form for people: every table in 80 columns, the explanation of
// each NA beneath its table, after a head that names the data, the filter's
// outcome, the ploidy and the estimators' rules. The CSV forms of the
// tables are diversity_csv.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/diversity/allele_frequencies.h"
#include "analysis/diversity/clone_diversity.h"
#include "analysis/diversity/differentiation.h"
#include "analysis/diversity/diversity_settings.h"
#include "analysis/diversity/diversity_tables.h"
#include "analysis/diversity/fst_permutation_test.h"
#include "analysis/diversity/nei_distances.h"

namespace velmora::diversity {

struct DiversityReport {
  std::string dataFilePath;
  bool twoLevelAnalysis = true;
  DiversitySettings settings;
  int32_t populationCount = 0;  // of the data set's layout
  int32_t regionCount = 0;
  int64_t fileIndividuals = 0;  // N and M of the data file
  int32_t fileMarkers = 0;
  int64_t keptIndividuals = 0;  // after the missing-data filter
  int32_t keptMarkers = 0;
  bool filtered = false;       // the missing-data filter ran (a missing-value code was given)
  std::string missingSummary;  // the filter's summary line; "" when it did not run
  std::vector<int32_t> locusNumbers;  // per locus: the marker's number in the data file
  std::vector<std::string> groupNames;  // per group; "" when the labels name none
  bool named = false;                   // a labels file was read

  BandCounts counts;
  std::vector<BandsRow> bands;
  DiversityTable diversity;
  NeiDifferentiation nei;
  LynchMilligan lynchMilligan;
  std::vector<NeiDistance> distances;
  CloneTable clones;
  std::vector<std::string> notes;  // what the reader found, groups without individuals
};

// Returns "population" or "region", the word of the groups of `report`.
const char* groupWord(const DiversityReport& report);

// Returns the text for people, every table with its NA explanations.
std::string formatDiversityReport(const DiversityReport& report);

}  // namespace velmora::diversity
