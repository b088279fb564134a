// SPDX-License-Identifier: GPL-3.0-or-later
// A data set and the run velmora-prep would make of it, both held in memory,
// for a front end that holds the data set itself and analyses it at once
// (the R package): the data set prepared as a run prepares it
// (data_set_input.h), the run as its files would give it back
// (run_input.h), named by the data set's labels; and the distances between
// its individuals, each that of the individuals' fingerprints in the files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/jobs/data_set_input.h"
#include "analysis/jobs/run_input.h"
#include "base/analysis_control.h"
#include "prep/distance_measure.h"
#include "runfiles/individuals_file.h"

namespace velmora::jobs {

struct DataSetRun {
  PreparedDataSet prepared;
  RunInput input;  // the run in memory; its distances named after the data set
  // Its individuals as velmora-prep's individuals file would list them, named by the data set's labels.
  std::shared_ptr<const std::vector<IndividualRow>> individuals;
};

// Returns the data set of `source` and its run under `measure`. Throws what
// prepareDataSet() and runInMemory() throw.
DataSetRun runOfDataSet(const DataSetSource& source, DistanceMeasure measure, const AnalysisControl& control);

// Returns the number of distances between the individuals of `run` (those
// the filters kept): N(N-1)/2.
std::size_t individualPairCount(const DataSetRun& run);

// Writes the distance of every pair (i, j), i < j, of the individuals of
// `run` at `out` (individualPairCount() values), by i, then j: the distance
// of their fingerprints, 0 for one fingerprint. Throws AnalysisCancelled.
void individualDistances(const DataSetRun& run, double* out, const AnalysisControl& control);

}  // namespace velmora::jobs
