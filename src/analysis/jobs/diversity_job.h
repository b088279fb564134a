// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis of genetic diversity and differentiation of a data set, from
// the data file to the report: the data set read, filtered and
// fingerprinted as a run does it (data_set_input.h), its individuals grouped
// by population or region, then every table (bands, diversity, loci,
// differentiation with the test of Lynch & Milligan's Fst, Nei's distances,
// MLG diversity) and the text. velmora-diversity and the desktop program call
// this one function, so their tables agree.
#pragma once

#include <string>
#include <vector>

#include "analysis/diversity/diversity_report.h"
#include "analysis/diversity/diversity_settings.h"
#include "analysis/jobs/data_set_input.h"
#include "base/analysis_control.h"

namespace velmora::jobs {

struct DiversityRequest {
  DataSetSource source;
  diversity::DiversitySettings settings;
};

struct DiversityResults {
  diversity::DiversityReport report;  // every table (diversity_csv.h prints each)
  std::string text;                   // the report for people
  std::vector<std::string> notes;     // what the reader found, groups without individuals
};

// Returns the analysis of `request`. Throws what prepareDataSet() throws,
// AnalysisRefused when grouping by region is asked of a two-level data set,
// AnalysisCancelled.
DiversityResults runDiversityJob(const DiversityRequest& request, const AnalysisControl& control);

}  // namespace velmora::jobs
