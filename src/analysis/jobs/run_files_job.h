// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a run written as velmora-prep writes them (prep/run_driver.h,
// the same stages and bytes), for a front end with neither terminal nor
// dialog (the R package): what the run shows is kept, a failure thrown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/jobs/data_set_records.h"
#include "base/analysis_control.h"
#include "prep/run_host.h"

namespace velmora::jobs {

struct RunFilesRequest {
  RunSettings settings;  // the data file, the output folder, the levels and missing data
  RunInputs inputs;      // the names of the files and the measure
  // When set, the data set held in memory: written to settings.dataFilePath
  // (a file of the caller's) before the run reads it, as the desktop program
  // saves its editor's text first.
  std::shared_ptr<const DataSetRecords> records = {};
};

struct RunFilesResults {
  // What the run showed, in order: undefined distances, the summary of the
  // missing data, the completion message.
  std::vector<std::string> messages;
  std::vector<std::string> notes;  // e.g. text after the last record that looks like more records
};

// Writes the files of `request` on the control's threads. Throws
// EngineError(cannotWrite) when the records cannot be written,
// AnalysisRefused (a name test, in its message's words), EngineError (the
// run's failure: its kind says which fixed message the run showed),
// AnalysisCancelled (a stop asked through `control`; no file is left half written).
RunFilesResults writeRunFiles(const RunFilesRequest& request, const AnalysisControl& control);

}  // namespace velmora::jobs
