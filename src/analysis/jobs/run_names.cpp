// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/run_names.h"

#include <optional>
#include <utility>

#include "runfiles/labels.h"
#include "runfiles/run_file_readers.h"
#include "runfiles/run_files.h"
#include "runfiles/run_fit.h"

namespace velmora::jobs {

namespace {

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
    amova::RunFilesChecked checked = amova::checkRunFiles(input.files);
    layout.group = std::move(checked.group);
    layout.populationBase = std::move(checked.populationBase);
    layout.design = std::move(checked.design);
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

}  // namespace

RunNames namesOfHeldRun(const RunInput& input, bool mayFail, const std::vector<IndividualRow>& held,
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

RunNames namesOfRun(const RunInput& input, bool mayFail, const std::string& individualsPath, RunAnalysisNotes& notes) {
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

}  // namespace velmora::jobs
