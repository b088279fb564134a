#include "analysis/jobs/amova_job.h"

#include "analysis/euclidean/euclidean_check.h"
#include "analysis/pcoa/pcoa_report.h"

namespace velmora::jobs {

namespace {

amova::PopulationNames namesOf(const RunInput& input, bool mayFail, RunAnalysisNotes& notes) {
  if (input.files.labels.empty()) return input.names;
  return populationNamesOf(input.files.labels, mayFail ? &notes.namesNote : nullptr);
}

}  // namespace

AmovaJobResults runAmovaJob(const AmovaRequest& request, const AnalysisControl& control) {
  AmovaJobResults results;
  const amova::PopulationNames names = namesOf(request.input, request.namesMayFail, results.notes);
  const auto input = loadRunInput(request.input, control);
  results.report = amova::runAmova(*input, request.input.files.distance, request.options, control);
  results.report.populationNames = names;
  const bool corrected = request.options.correction != amova::DistanceCorrection::none;
  results.notes.euclideanNote = amova::euclideanNote(results.report.check, !corrected);
  return results;
}

PairwiseJobResults runPairwiseJob(const AmovaRequest& request, const AnalysisControl& control) {
  PairwiseJobResults results;
  const amova::PopulationNames names = namesOf(request.input, request.namesMayFail, results.notes);
  const auto input = loadRunInput(request.input, control);
  results.report = amova::runPairwise(*input, request.input.files.distance, request.options, control);
  results.report.populationNames = names;
  const bool corrected = request.options.correction != amova::DistanceCorrection::none;
  results.notes.euclideanNote = amova::euclideanNote(results.report.check, !corrected);
  return results;
}

PcoaJobResults runPcoaJob(const PcoaRequest& request, const AnalysisControl& control) {
  PcoaJobResults results;
  results.names = namesOf(request.input, request.namesMayFail, results.notes);
  const auto input = loadRunInput(request.input, control);
  amova::PcoaSettings settings;
  settings.axes = request.axes;
  results.result = amova::principalCoordinates(*input, control, settings);
  results.design = input->design;
  results.notes.euclideanNote = amova::euclideanNote(results.result.check);
  results.reportText = amova::formatPcoaReport(results.result, request.input.files.distance, results.names);
  return results;
}

}  // namespace velmora::jobs
