// SPDX-License-Identifier: GPL-3.0-or-later
#include "runfiles/run_fit.h"

#include <map>
#include <set>

#include "base/file_error.h"
#include "runfiles/run_files.h"

namespace velmora {

namespace {

// The labels file's columns, from 1.
constexpr int64_t populationColumn = 4;
// Used by the record-by-record check only; the check against the group file compares no regions.
constexpr int64_t regionColumn = 6;

// Ends each message of both checkLabelsFit() overloads, after the two facts that disagree.
const char* const misfit = "; the labels file does not fit the run";

}  // namespace

// Pairs the two lists by position, so both must be in the same record order. The sizes are
// compared first, which is what allows rows[r] to be read for each label record. Within a record
// the population is compared before the region, and the first difference throws.
void checkLabelsFit(const Labels& labels, const std::vector<IndividualRow>& rows, const std::string& rowsPath) {
  const std::vector<LabelRecord>& records = labels.records();
  if (records.size() != rows.size()) {
    throw FileError(labels.path(), 0, 0,
                      "it lists " + std::to_string(records.size()) + " records, " + rowsPath + " " +
                          std::to_string(rows.size()) + misfit);
  }
  for (std::size_t r = 0; r < records.size(); ++r) {
    const LabelRecord& label = records[r];
    const IndividualRow& row = rows[r];
    const std::string record = "record " + std::to_string(label.record);
    if (label.population != row.population) {
      throw FileError(labels.path(), label.row, populationColumn,
                        record + " is in population " + std::to_string(label.population) + ", but in population " +
                            std::to_string(row.population) + " in " + rowsPath + misfit);
    }
    // A two-level run has no regions to compare.
    if (row.region != 0 && label.region != row.region) {
      throw FileError(labels.path(), label.row, regionColumn,
                        record + " is in region " + std::to_string(label.region) + ", but in region " +
                            std::to_string(row.region) + " in " + rowsPath + misfit);
    }
  }
}

// Works from counts per population, as there is no list of records to pair with. The design holds
// only populations with individuals, so one that the group file lists but the design lacks counts
// as size 0, and labels may name it with any number of records.
void checkLabelsFit(const Labels& labels, const amova::GroupFile& group, const std::string& groupPath,
                    const amova::AmovaDesign& design, const std::string& populationBase) {
  std::set<int32_t> listed;
  for (const std::vector<int32_t>& region : group.regions) listed.insert(region.begin(), region.end());
  std::map<int32_t, int64_t> records;
  for (const LabelRecord& record : labels.records()) ++records[record.population];
  std::map<int32_t, int64_t> individuals;
  for (const amova::Population& population : design.populations) individuals[population.number] = population.size;

  // In ascending population number, the first that disagrees.
  std::set<int32_t> numbers;
  for (const auto& [number, count] : records) numbers.insert(number);
  for (const auto& [number, count] : individuals) numbers.insert(number);
  // The union of both sides is needed: a population found only in the labels must still be in the
  // group file, and one found only in the design must be reported as having no records.
  for (int32_t number : numbers) {
    const LabelRecord* first = labels.firstOfPopulation(number);
    const std::string population = "population " + std::to_string(number);
    if (first != nullptr && listed.count(number) == 0) {
      throw FileError(labels.path(), first->row, populationColumn,
                        population + " is not in the group file " + groupPath + misfit);
    }
    const auto found = individuals.find(number);
    const int64_t size = found == individuals.end() ? 0 : found->second;
    const int64_t named = first == nullptr ? 0 : records[number];
    // More records than individuals is accepted, fewer is not: 12 records for 10 individuals pass,
    // 8 for 10 throw. A population without records gets past this line only when its size is above
    // 0.
    if (named >= size) continue;
    const std::string counted = std::to_string(size) + (size == 1 ? " individual" : " individuals");
    const std::string file = "its population file " + populationFilePath(populationBase, number);
    if (first == nullptr) {
      throw FileError(labels.path(), 0, 0, "no record is in " + population + ", but " + file + " counts " + counted + misfit);
    }
    throw FileError(labels.path(), first->row, populationColumn,
                      population + " has " + std::to_string(named) + (named == 1 ? " record" : " records") +
                          ", fewer than the " + counted + " " + file + " counts" + misfit);
  }
}

// Tallies the rows by population and fingerprint, then compares the tally with the design in both
// directions, so that a fingerprint present on one side only is caught as a count against 0.
void checkIndividualsFit(const std::vector<IndividualRow>& rows, const std::string& rowsPath,
                         const amova::AmovaDesign& design, const std::string& populationBase) {
  const char* const notTheRun = "; the individuals file is not that of the run";
  // Population -> fingerprint -> (individuals, the first row).
  std::map<int32_t, std::map<int32_t, std::pair<int64_t, int64_t>>> carried;
  for (const IndividualRow& row : rows) {
    // A row with fingerprint 0 enters no tally, so it neither helps nor hurts the fit.
    if (row.fingerprint == 0) continue;
    if (row.fingerprint > design.fingerprintCount) {
      throw FileError(rowsPath, row.row, 7,
                        "fingerprint " + std::to_string(row.fingerprint) + " is above the " +
                            std::to_string(design.fingerprintCount) + " of the distance file" + notTheRun);
    }
    auto& entry = carried[row.population][row.fingerprint];
    // A new entry starts as (0, 0), so only the first row met is remembered for the message: rows
    // 5 and 9 with the same fingerprint give (2, 5).
    if (entry.first++ == 0) entry.second = row.row;
  }
  std::map<int32_t, const amova::Population*> byNumber;
  for (const amova::Population& population : design.populations) byNumber[population.number] = &population;
  std::set<int32_t> numbers;
  for (const auto& [number, fingerprints] : carried) numbers.insert(number);
  for (const auto& [number, population] : byNumber) numbers.insert(number);
  for (int32_t number : numbers) {
    std::map<int32_t, int64_t> expected;
    if (const auto found = byNumber.find(number); found != byNumber.end()) {
      for (std::size_t k = 0; k < found->second->fingerprints.size(); ++k) {
        // The design counts fingerprints from 0 and the rows from 1, so design fingerprint 0 is
        // looked up as 1.
        expected[found->second->fingerprints[k] + 1] = found->second->counts[k];
      }
    }
    // Indexing adds an empty map for a population that no row names; each fingerprint the design
    // expects there then compares as 0 against its count. The loop runs over `numbers`, so the
    // insertion does not disturb it.
    const std::map<int32_t, std::pair<int64_t, int64_t>>& listed = carried[number];
    std::set<int32_t> fingerprints;
    for (const auto& [fingerprint, count] : expected) fingerprints.insert(fingerprint);
    for (const auto& [fingerprint, entry] : listed) fingerprints.insert(fingerprint);
    for (int32_t fingerprint : fingerprints) {
      const auto inFile = listed.find(fingerprint);
      const int64_t here = inFile == listed.end() ? 0 : inFile->second.first;
      const auto inRun = expected.find(fingerprint);
      const int64_t there = inRun == expected.end() ? 0 : inRun->second;
      if (here == there) continue;
      // A fingerprint that only the run has stands on no row of the individuals file, so the row
      // is given as 0.
      throw FileError(rowsPath, inFile == listed.end() ? 0 : inFile->second.second, 0,
                        "population " + std::to_string(number) + " has " + std::to_string(here) +
                            (here == 1 ? " individual" : " individuals") + " with fingerprint " +
                            std::to_string(fingerprint) + " here, " + std::to_string(there) + " in " +
                            populationFilePath(populationBase, number) + notTheRun);
    }
  }
}

}  // namespace velmora
