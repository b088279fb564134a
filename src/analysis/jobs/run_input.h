// SPDX-License-Identifier: GPL-3.0-or-later
// The input of the analyses of a run (AMOVA, pairwise Phi_PT, PCoA): the
// files the run wrote, or a run held in memory.
//
// A run in memory is what velmora-prep would write and the readers would
// read back: the design its group and population files give (with the same
// notes), and every distance the float its distance file's 7-digit text reads
// back as (66.66666412 is written 66.66666, which reads back as 66.66665649),
// so that an analysis in memory equals the analysis of the files to the last bit.
#pragma once

#include <memory>
#include <string>

#include "base/analysis_control.h"
#include "prep/data_set.h"
#include "prep/distance_measure.h"
#include "prep/fingerprints.h"
#include "runfiles/run_file_readers.h"
#include "runfiles/population_names.h"
#include "runfiles/run_files.h"

namespace velmora::jobs {

struct RunInput {
  // The files to read, and the labels file that names the populations;
  // files.distance also names the distances in the reports.
  RunFiles files;
  // When set, the run itself: the files' distances and design are not read.
  std::shared_ptr<const amova::AmovaInput> inMemory;
  // The names of the populations of a run in memory, used when files.labels is empty.
  amova::PopulationNames names = {};
};

// Returns `value` as the distance file's text of it reads back.
float readBackDistance(float value);

// Returns the run of `fingerprints` (found in a data set of `layout`) under
// `measure`, as its files would give it back. Throws EngineError as a run's
// distance stage does, AnalysisCancelled.
amova::AmovaInput runInMemory(const FingerprintTable& fingerprints, const PopulationLayout& layout,
                              DistanceMeasure measure, const AnalysisControl& control);

// Returns the distances and design of `input`: the run in memory, or its
// files read under `control` as velmora-amova reads them. Throws
// FileError, AnalysisCancelled.
std::shared_ptr<const amova::AmovaInput> loadRunInput(const RunInput& input, const AnalysisControl& control);

// Returns the names of the populations in the labels file `labelsPath`
// (none without one). A labels file that cannot be read throws FileError,
// or, with a `note`, leaves the names out and says why in *note.
amova::PopulationNames populationNamesOf(const std::string& labelsPath, std::string* note = nullptr);

}  // namespace velmora::jobs
