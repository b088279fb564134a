// SPDX-License-Identifier: GPL-3.0-or-later
// The analyses of a run as the command lines, the desktop program and the R
// package ask for them: the AMOVA with its tests, pairwise Phi_PT, the PCoA.
//
// Each job reads what it needs (the labels file and the individuals file
// first, so that one that cannot be read or does not fit the run ends the
// job before the long work; then the run), runs the analysis and keeps what
// a front end shows: the report with the populations' names, and the note on
// distances that are not Euclidean.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/amova/amova_report.h"
#include "analysis/amova/pairwise_report.h"
#include "analysis/jobs/amova_run.h"
#include "analysis/jobs/run_input.h"
#include "analysis/pcoa/pcoa.h"
#include "base/analysis_control.h"
#include "runfiles/individuals_file.h"
#include "runfiles/population_names.h"

namespace velmora::jobs {

struct AmovaRequest {
  RunInput input;
  amova::AnalysisOptions options;
  // A labels file that cannot be read costs the names, with a note (the
  // desktop program), instead of ending the job (the command lines, where a
  // labels file must also fit the run: run_fit.h).
  bool namesMayFail = false;
};

// What every analysis of a run shows beside its own results.
struct RunAnalysisNotes {
  std::string euclideanNote;  // the note on distances that are not Euclidean; "" when none
  std::string namesNote;      // why the labels file gave no names; "" when it did, or there is none
};

struct AmovaJobResults {
  amova::AmovaReport report;  // with the populations' names
  RunAnalysisNotes notes;
};

struct PairwiseJobResults {
  amova::PairwiseReport report;  // with the populations' names
  RunAnalysisNotes notes;
};

struct PcoaRequest {
  RunInput input;
  int axes = 10;
  bool namesMayFail = false;
  // The individuals file of the run (velmora-prep --individuals-file), which
  // must be that of the run; empty: none.
  std::string individualsPath = {};
  // When set, the run's own individuals (the desktop program keeps its run's
  // table), taken as they are instead of an individuals file.
  std::shared_ptr<const std::vector<IndividualRow>> heldIndividuals = {};
};

struct PcoaJobResults {
  amova::PcoaResult result;
  amova::AmovaDesign design;  // who carries each fingerprint
  amova::PopulationNames names;  // from the labels file, else from the individuals file
  RunAnalysisNotes notes;
  std::string reportText;  // the report as velmora-pcoa prints it
  // The individuals of the run as the individuals file lists them, named by
  // the labels file when there is one (formatPcoaIndividualsCsv() prints
  // their coordinates); empty without an individuals file.
  std::vector<IndividualRow> individuals;
};

// Each returns its analysis of the request's run. Throws FileError (a
// labels or individuals file that cannot be read or does not fit the run;
// the run's files), AnalysisRefused, AnalysisCancelled.
AmovaJobResults runAmovaJob(const AmovaRequest& request, const AnalysisControl& control);
PairwiseJobResults runPairwiseJob(const AmovaRequest& request, const AnalysisControl& control);
PcoaJobResults runPcoaJob(const PcoaRequest& request, const AnalysisControl& control);

}  // namespace velmora::jobs
