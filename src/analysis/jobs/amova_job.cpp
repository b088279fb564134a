// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/amova_job.h"

#include "analysis/euclidean/euclidean_check.h"
#include "analysis/jobs/run_names.h"
#include "analysis/pcoa/pcoa_report.h"

namespace velmora::jobs {

namespace {

// Returns the results of `analysis` (runAmova or runPairwise) of the
// request's run: its report, named by the labels file, and the notes.
template <class Results, class Analysis>
Results runReportJob(const AmovaRequest& request, const AnalysisControl& control, Analysis analysis) {
  Results results;
  // Names are resolved before the input is loaded, so an exception here ends the job before any
  // loading or analysis; `results.notes` is handed in too.
  const amova::PopulationNames names = namesOfRun(request.input, request.namesMayFail, {}, results.notes).populations;
  const auto input = loadRunInput(request.input, control);
  results.report = analysis(*input, request.input.files.distance, request.options, control);
  // The analysis is not given the names, so they are put into its report afterwards.
  results.report.populationNames = names;
  // The note suggests a correction only when none was requested: with Lingoes chosen, `corrected`
  // is true and a non-Euclidean verdict still gives the note, but without that advice.
  const bool corrected = request.options.correction != amova::DistanceCorrection::none;
  results.notes.euclideanNote = amova::euclideanNote(results.report.check, !corrected);
  return results;
}

}  // namespace

AmovaJobResults runAmovaJob(const AmovaRequest& request, const AnalysisControl& control) {
  return runReportJob<AmovaJobResults>(request, control, amova::runAmova);
}

// Follows the same steps as runAmovaJob; only the analysis and the result type differ.
PairwiseJobResults runPairwiseJob(const AmovaRequest& request, const AnalysisControl& control) {
  return runReportJob<PairwiseJobResults>(request, control, amova::runPairwise);
}

PcoaJobResults runPcoaJob(const PcoaRequest& request, const AnalysisControl& control) {
  PcoaJobResults results;
  // Held individuals take precedence: when they are set, `individualsPath` is not used.
  RunNames names = request.heldIndividuals
                       ? namesOfHeldRun(request.input, request.namesMayFail, *request.heldIndividuals, results.notes)
                       : namesOfRun(request.input, request.namesMayFail, request.individualsPath, results.notes);
  results.names = std::move(names.populations);
  results.individuals = std::move(names.individuals);
  const auto input = loadRunInput(request.input, control);
  amova::PcoaSettings settings;
  settings.axes = request.axes;
  results.result = amova::principalCoordinates(*input, control, settings);
  results.design = input->design;
  // No correction is passed to this analysis, so the default applies and a non-Euclidean verdict
  // also suggests one.
  results.notes.euclideanNote = amova::euclideanNote(results.result.check);
  // Has to come last, as the text is built from the result and names stored above.
  results.reportText = amova::formatPcoaReport(results.result, request.input.files.distance, results.names);
  return results;
}

}  // namespace velmora::jobs
