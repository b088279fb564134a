// SPDX-License-Identifier: GPL-3.0-or-later
// The individuals of a run as a Mantel test pairs them, from the run's
// individuals file (which gives each record its population and
// fingerprint), and their genetic distances: the distance file's value
// between their fingerprints, 0 for individuals that share one.
//
// The individuals file must be the run's own: every population's
// individuals per fingerprint must be those its population file counts.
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
#include "runfiles/run_file_readers.h"

namespace velmora::mantel {

struct RunIndividuals {
  MantelItems items;                  // by record number
  std::vector<int32_t> fingerprints;  // of each item, counted from 0
  std::vector<std::string> notes;     // records left out by the missing-data filter
};

// Returns the individuals of `rows` (the individuals file at `path`) that
// take part: those with a fingerprint. The populations are named by `names`,
// or else by the file's own names. Throws FileError when the file does
// not match `design`.
RunIndividuals individualsOfRun(const std::vector<IndividualRow>& rows, const std::string& path,
                                const amova::AmovaDesign& design, const amova::PopulationNames& names);

// Returns the distance between the fingerprints of every pair of
// individuals. Throws AnalysisCancelled.
PairMatrix individualDistances(const amova::DistanceTriangle& distances, const std::vector<int32_t>& fingerprints,
                               const AnalysisControl& control);

}  // namespace velmora::mantel
