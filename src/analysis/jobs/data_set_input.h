// SPDX-License-Identifier: GPL-3.0-or-later
// The data set itself, for the analyses that read it rather than the files
// of a run (diversity, trees): read by the preparation's reader, through the
// run's missing-data filters, its fingerprints numbered as the run's files
// number them, so that every analysis of one data set speaks of the same
// individuals and fingerprints.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "analysis/jobs/data_set_records.h"
#include "base/analysis_control.h"
#include "prep/data_set.h"
#include "prep/individuals_table.h"
#include "prep/fingerprints.h"
#include "prep/missing_data.h"
#include "runfiles/labels.h"

namespace velmora::jobs {

struct DataSetSource {
  std::string dataFilePath;
  bool twoLevelAnalysis = true;
  MissingDataChoice missingData;  // as a run takes it: the filters run only with a code
  std::string labelsPath;         // the labels file to name things by; empty: none
  // When set, the data set itself, read from its text instead of the data
  // file (dataFilePath then only names it), named by its own names; the
  // levels and missing code above must be its own (sourceOfRecords()).
  std::shared_ptr<const DataSetRecords> records = {};
};

// Returns the source of `records` under the filters of `missingData`, whose
// code is replaced by the records' own; `name` names the data set in reports.
DataSetSource sourceOfRecords(std::shared_ptr<const DataSetRecords> records, MissingDataChoice missingData,
                              std::string name);

struct PreparedDataSet {
  DataSet dataSet;                // the individuals and markers the filters kept, with their rows
  FingerprintTable fingerprints;  // numbered as the run's distance and population files number them
  std::optional<MissingDataTally> tally;  // what the filters found; none when they did not run
  std::optional<Labels> labels;           // read from the source's labelsPath, or the records' names
  RecordPlaces places;                    // where every record of the data set stands, before the filters
};

// Returns the data set of `source`, read, filtered and fingerprinted as a
// run of velmora-prep does it. Throws EngineError (the reader's and the
// filters' failures, with the run's kinds), FileError (a labels file that
// cannot be read or whose records are not the data set's: run_fit.h; records
// named at odds with their numbers), std::invalid_argument (records whose
// states do not fit them), AnalysisCancelled (a stop asked through `control`
// between the stages).
PreparedDataSet prepareDataSet(const DataSetSource& source, const AnalysisControl& control);

}  // namespace velmora::jobs
