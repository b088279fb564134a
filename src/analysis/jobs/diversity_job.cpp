// SPDX-License-Identifier: GPL-3.0-or-later
// The diversity job.
#include "analysis/jobs/diversity_job.h"

#include <algorithm>

#include "analysis/diversity/allele_frequencies.h"

namespace velmora::jobs {

namespace {

// Returns the data file's numbers of the markers the filter kept.
std::vector<int32_t> keptMarkerNumbers(const PreparedDataSet& prepared) {
  // Once the filters have run, the data set counts only the markers kept, so the file's own count
  // has to come from the tally.
  const int32_t fileMarkers = prepared.tally ? prepared.tally->markerCount : prepared.dataSet.markerCount;
  std::vector<int32_t> numbers;
  numbers.reserve(static_cast<std::size_t>(prepared.dataSet.markerCount));
  // A named empty vector lets the reference below bind to either list without a copy.
  const std::vector<int32_t> none;
  const std::vector<int32_t>& leftOut = prepared.tally ? prepared.tally->leftOutMarkers : none;
  for (int32_t m = 1; m <= fileMarkers; ++m) {
    // The binary search needs the left-out numbers in ascending order. With 6 markers in the file
    // and 2 and 5 left out, the result is 1, 3, 4, 6.
    if (!std::binary_search(leftOut.begin(), leftOut.end(), m)) numbers.push_back(m);
  }
  return numbers;
}

// Returns the note that names the groups without individuals, or "" when every group has some.
std::string emptyGroupsNote(const diversity::DiversityReport& report) {
  std::vector<int32_t> empty;
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    // The note gives the group's own number, not its index g.
    if (!report.counts.hasIndividuals(g)) empty.push_back(report.counts.groups[g]);
  }
  if (empty.empty()) return {};
  const std::string word = diversity::groupWord(report);
  std::string note = "Note: " + word + (empty.size() == 1 ? " " : "s ");
  for (std::size_t k = 0; k < empty.size(); ++k) {
    // The last number is joined by "and", those between by commas: 2, 5 and 7 become "2, 5 and 7",
    // while a single number gets no separator.
    note += (k == 0 ? "" : k + 1 == empty.size() ? " and " : ", ") + std::to_string(empty[k]);
  }
  note += empty.size() == 1 ? " has" : " have";
  note += " no individuals: " + std::string(empty.size() == 1 ? "its rows show" : "their rows show") +
          " 0 individuals and NA, and take no part in any mean, pair or count.";
  return note;
}

}  // namespace

// Results are built in the order they depend on each other: the prepared data set, its groups, the
// band counts, the tables made from these, then the notes and the text.
DiversityResults runDiversityJob(const DiversityRequest& request, const AnalysisControl& control) {
  using namespace diversity;
  const DiversitySettings& settings = request.settings;
  // Refused before the data set is read, so an impossible request costs no time.
  if (settings.groupBy == GroupBy::region && request.source.twoLevelAnalysis) {
    throw AnalysisRefused("grouping by region needs a three-level data set");
  }
  const PreparedDataSet prepared = prepareDataSet(request.source, control);
  const DataSet& dataSet = prepared.dataSet;

  DiversityResults results;
  DiversityReport& report = results.report;
  report.dataFilePath = request.source.dataFilePath;
  report.twoLevelAnalysis = request.source.twoLevelAnalysis;
  report.settings = settings;
  report.populationCount = dataSet.layout.populationTotal();
  report.regionCount = dataSet.layout.regionCount();
  report.keptIndividuals = dataSet.individualCount;
  report.keptMarkers = dataSet.markerCount;
  // The file's counts are those before the filters and the kept ones those after; without a tally
  // the two are equal.
  report.fileIndividuals = prepared.tally ? prepared.tally->individualCount : dataSet.individualCount;
  report.fileMarkers = prepared.tally ? prepared.tally->markerCount : dataSet.markerCount;
  // True whenever the filters ran, even if they left nothing out.
  report.filtered = prepared.tally.has_value();
  if (prepared.tally) report.missingSummary = missingDataSummary(*prepared.tally, request.source.missingData);
  report.locusNumbers = keptMarkerNumbers(prepared);
  report.named = prepared.labels.has_value();

  // The order of the groups fixes the index that the names and the counts share. The later calls
  // take the groups and the counts side by side, so the list must not be reordered in between.
  const std::vector<Group> groups = groupIndividuals(dataSet, prepared.fingerprints, settings.groupBy,
                                                     prepared.labels ? &*prepared.labels : nullptr);
  for (const Group& group : groups) report.groupNames.push_back(group.name);
  // The band tables, the diversity and both of Nei's results start from these counts, so they must
  // be filled first.
  report.counts = countBands(prepared.fingerprints, groups, control);
  report.bands = bandsTable(report.counts);
  report.diversity = diversityTable(report.counts, settings.ploidy, settings.polymorphism);
  report.nei = neiDifferentiation(report.counts, settings.ploidy);
  // The three calls above take no control, so a stop asked while they run is noticed only here.
  throwIfCancelled(control);
  report.distances = neiDistances(report.counts, settings.ploidy, control);
  report.clones = cloneTable(groups, control);
  report.lynchMilligan = lynchMilligan(prepared.fingerprints, groups, report.counts, settings, control);

  for (const std::string& note : dataSet.notes) report.notes.push_back("Note: " + note);
  if (const std::string note = emptyGroupsNote(report); !note.empty()) report.notes.push_back(note);
  // Copied once the list is complete, with the reader's notes first and the one on empty groups
  // last.
  results.notes = report.notes;
  // The text is formatted last because it is made from the whole report, notes included.
  results.text = formatDiversityReport(report);
  return results;
}

}  // namespace velmora::jobs
