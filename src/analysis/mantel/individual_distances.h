// SPDX-License-Identifier: GPL-3.0-or-later
// The individuals of a run as a Mantel test pairs them, from the run's
// individuals file (which gives each record its population and
// fingerprint, and which the job has checked to fit the run), and their
// genetic distances: the distance file's value between their fingerprints,
// 0 for individuals that share one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/mantel/mantel_items.h"
#include "analysis/mantel/pair_matrix.h"
#include "base/analysis_control.h"
#include "runfiles/distance_triangle.h"
#include "runfiles/individuals_file.h"
#include "runfiles/population_names.h"

namespace velmora::mantel {

struct RunIndividuals {
  MantelItems items;                  // by record number
  std::vector<int32_t> fingerprints;  // of each item, counted from 0
  std::vector<std::string> notes;     // records left out by the missing-data filter
};

// Returns the individuals of `rows` (the individuals file at `path`) that
// take part: those with a fingerprint, the populations named by `names`.
RunIndividuals individualsOfRun(const std::vector<IndividualRow>& rows, const std::string& path,
                                const amova::PopulationNames& names);

// Returns the distance between the fingerprints of every pair of
// individuals. Throws AnalysisCancelled.
PairMatrix individualDistances(const amova::DistanceTriangle& distances, const std::vector<int32_t>& fingerprints,
                               const AnalysisControl& control);

}  // namespace velmora::mantel
