#include "analysis/jobs/amova_job.h"

#include <optional>

#include "analysis/euclidean/euclidean_check.h"
#include "analysis/pcoa/pcoa_report.h"
#include "runfiles/labels.h"
#include "runfiles/run_files.h"
#include "runfiles/run_fit.h"

namespace velmora::jobs {

namespace {

// The names of a request's run and its individuals, read and checked before the long work.
struct RunNames {
  amova::PopulationNames populations;
  std::vector<IndividualRow> individuals;
};

// The run of a request as the checks of its labels and individuals files
// need it: its group file, its population files' base and its design, without
// the distances.
struct RunLayout {
  amova::GroupFile group;
  std::string populationBase;
  amova::AmovaDesign design;
};

RunLayout layoutOf(const RunInput& input) {
  RunLayout layout;
  if (!input.inMemory) {
    // In the order of the reading to come, so that a fault of the files is the one it would meet.
    layout.group = amova::readGroupFile(input.files.group);
    layout.populationBase = populationBaseFor(input.files.populationBase, layout.group.populationTotal);
    layout.design = amova::checkAmovaFiles(input.files.distance, input.files.group, input.files.populationBase);
    return layout;
  }
  layout.design = input.inMemory->design;
  layout.populationBase = input.files.populationBase;
  for (const amova::Region& region : layout.design.regions) {
    std::vector<int32_t> numbers;
    for (int32_t p = 0; p < region.populationCount; ++p) {
      numbers.push_back(layout.design.populations[static_cast<std::size_t>(region.firstPopulation + p)].number);
    }
    layout.group.regions.push_back(std::move(numbers));
  }
  return layout;
}

// Returns the names of each population the rows name, by the first row that names it.
amova::PopulationNames namesOfRows(const std::vector<IndividualRow>& rows) {
  amova::PopulationNames names;
  for (const IndividualRow& row : rows) {
    if (!row.populationName.empty()) names.emplace(row.population, row.populationName);
  }
  return names;
}

// Returns the names of a run whose individuals `held` come with it: they
// are the run's, so only a labels file is checked against them (unless its
// names may fail, the desktop program's rule).
RunNames namesOfHeld(const RunInput& input, bool mayFail, const std::vector<IndividualRow>& held,
                     RunAnalysisNotes& notes) {
  RunNames names;
  names.individuals = held;
  if (input.files.labels.empty()) {
    names.populations = namesOfRows(held);
  } else if (mayFail) {
    names.populations = populationNamesOf(input.files.labels, &notes.namesNote);
  } else {
    const Labels labels = Labels::read(input.files.labels);
    checkLabelsFit(labels, held, "the run's individuals");
    names.populations = labels.populationNames();
  }
  return names;
}

RunNames namesOf(const RunInput& input, bool mayFail, const std::string& individualsPath, RunAnalysisNotes& notes) {
  RunNames names;
  // The desktop program's rule for a labels file: names when it can read one.
  if (mayFail) names.populations = populationNamesOf(input.files.labels, &notes.namesNote);
  // Without one, a run in memory may bring its populations' names.
  if (input.files.labels.empty()) names.populations = input.names;
  if (mayFail && individualsPath.empty()) return names;
  // An individuals file named must be the run's, in the desktop program too.
  std::optional<Labels> labels;
  if (!input.files.labels.empty() && !mayFail) labels = Labels::read(input.files.labels);
  if (!individualsPath.empty()) names.individuals = readIndividualsFile(individualsPath);
  if (!labels && individualsPath.empty()) return names;

  const RunLayout layout = layoutOf(input);
  if (!individualsPath.empty()) {
    checkIndividualsFit(names.individuals, individualsPath, layout.design, layout.populationBase);
    if (labels) checkLabelsFit(*labels, names.individuals, individualsPath);
  } else {
    checkLabelsFit(*labels, layout.group, input.files.group, layout.design, layout.populationBase);
  }
  if (!labels) {
    if (names.populations.empty()) names.populations = namesOfRows(names.individuals);
    return names;
  }
  names.populations = labels->populationNames();
  // The labels file names the individuals too; it fits, so record r is row r.
  for (std::size_t r = 0; r < names.individuals.size(); ++r) {
    const LabelRecord& record = labels->records()[r];
    IndividualRow& row = names.individuals[r];
    row.individual = record.individual;
    row.populationName = record.populationName;
    if (row.region != 0) row.regionName = record.regionName;
  }
  return names;
}

}  // namespace

AmovaJobResults runAmovaJob(const AmovaRequest& request, const AnalysisControl& control) {
  AmovaJobResults results;
  const amova::PopulationNames names = namesOf(request.input, request.namesMayFail, {}, results.notes).populations;
  const auto input = loadRunInput(request.input, control);
  results.report = amova::runAmova(*input, request.input.files.distance, request.options, control);
  results.report.populationNames = names;
  const bool corrected = request.options.correction != amova::DistanceCorrection::none;
  results.notes.euclideanNote = amova::euclideanNote(results.report.check, !corrected);
  return results;
}

PairwiseJobResults runPairwiseJob(const AmovaRequest& request, const AnalysisControl& control) {
  PairwiseJobResults results;
  const amova::PopulationNames names = namesOf(request.input, request.namesMayFail, {}, results.notes).populations;
  const auto input = loadRunInput(request.input, control);
  results.report = amova::runPairwise(*input, request.input.files.distance, request.options, control);
  results.report.populationNames = names;
  const bool corrected = request.options.correction != amova::DistanceCorrection::none;
  results.notes.euclideanNote = amova::euclideanNote(results.report.check, !corrected);
  return results;
}

PcoaJobResults runPcoaJob(const PcoaRequest& request, const AnalysisControl& control) {
  PcoaJobResults results;
  RunNames names = request.heldIndividuals
                       ? namesOfHeld(request.input, request.namesMayFail, *request.heldIndividuals, results.notes)
                       : namesOf(request.input, request.namesMayFail, request.individualsPath, results.notes);
  results.names = std::move(names.populations);
  results.individuals = std::move(names.individuals);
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
