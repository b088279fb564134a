// SPDX-License-Identifier: GPL-3.0-or-later
// The records of a data set and their text.
#include "analysis/jobs/data_set_records.h"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "prep/data_set_reader.h"
#include "runfiles/individuals_file.h"
#include "runfiles/run_fit.h"

namespace velmora::jobs {

namespace {

void appendNumber(std::string& text, int64_t value) {
  // The longest int64_t, -9223372036854775808, takes 20 characters, so the buffer always suffices
  // and the error code of to_chars needs no test. No terminator is written, which is why the end
  // comes from result.ptr.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, result.ptr);
}

}  // namespace

DataSetRecords readDataSetRecords(const std::string& path, bool twoLevelAnalysis,
                                  std::optional<int32_t> missingCode, const std::string& labelsPath) {
  // The labels first: a labels file that cannot be read ends before the long work.
  std::optional<Labels> labels;
  if (!labelsPath.empty()) labels = Labels::read(labelsPath);
  const DataSet dataSet = readDataSet(path, twoLevelAnalysis, missingCode);
  DataSetRecords records;
  records.twoLevelAnalysis = twoLevelAnalysis;
  records.presenceCode = dataSet.presenceCode;
  records.absenceCode = dataSet.absenceCode;
  records.missingCode = dataSet.missingCode;
  records.markerCount = dataSet.markerCount;
  records.notes = dataSet.notes;
  const auto n = static_cast<std::size_t>(dataSet.individualCount);
  const auto m = static_cast<std::size_t>(dataSet.markerCount);
  records.regions.assign(dataSet.regionOf.begin(), dataSet.regionOf.end());
  records.populations.assign(dataSet.populationOf.begin(), dataSet.populationOf.end());
  // One flat array, record after record: marker k of record i, both from 0, is at i * m + k. With
  // 4 markers, record 2 starts at 8.
  records.states.resize(n * m);
  for (std::size_t i = 0; i < n; ++i) {
    // The state table numbers records from 1 but markers from 0, so only the record is shifted.
    const auto record = static_cast<int32_t>(i) + 1;
    int8_t* states = records.states.data() + i * m;
    for (std::size_t k = 0; k < m; ++k) {
      const auto marker = static_cast<int32_t>(k);
      // Whether the state is scored is asked first, so that a missing one is never taken for
      // present or absent.
      states[k] = !dataSet.states.isScored(record, marker)   ? recordMissing
                  : dataSet.states.isPresent(record, marker) ? recordPresent
                                                             : recordAbsent;
    }
  }
  // Without a labels file the three name vectors stay empty, and named() returns false.
  if (!labels) return records;

  // The one check of a labels file against the records it names.
  std::vector<IndividualRow> places(n);
  for (std::size_t i = 0; i < n; ++i) {
    places[i].record = static_cast<int32_t>(i) + 1;
    // The running number over all regions goes in here, not the number within the region that
    // records.populations keeps.
    places[i].population = dataSet.populationNumberOf(static_cast<int32_t>(i) + 1);
    places[i].region = twoLevelAnalysis ? 0 : dataSet.regionOf[i];
  }
  checkLabelsFit(*labels, places, path);
  // Names are appended in the order of the label records, with no lookup by record number, so that
  // order must be the data file's.
  for (const LabelRecord& row : labels->records()) {
    records.individualNames.push_back(row.individual);
    records.populationNames.push_back(row.populationName);
    // An empty name is still added for each record, so the three vectors keep the same length.
    records.regionNames.push_back(twoLevelAnalysis ? std::string() : row.regionName);
  }
  return records;
}

// Two records of populations 1 and 2 with states 1 0 and 0 1, two-level and with the codes 1 and
// 0, give the lines "2 2", "1 0", "1 1 0" and "2 0 1".
std::string dataSetTextOf(const DataSetRecords& records) {
  const auto n = static_cast<std::size_t>(records.recordCount());
  const auto m = static_cast<std::size_t>(records.markerCount);
  // The loops below index without bounds checks and rely on this one. The populations need no
  // test, as their size is the record count; regions are read only in a three-level data set.
  if (records.states.size() != n * m || (!records.twoLevelAnalysis && records.regions.size() != n)) {
    throw std::invalid_argument("the records' states and places do not fit their counts");
  }
  std::string missing;
  if (records.missingCode) appendNumber(missing, *records.missingCode);
  std::string text;
  // Each state takes at most two characters, a missing code more.
  text.reserve(32 + n * (16 + m * (missing.size() > 1 ? missing.size() + 1 : 2)));
  appendNumber(text, records.recordCount());
  text += ' ';
  appendNumber(text, records.markerCount);
  text += '\n';
  appendNumber(text, records.presenceCode);
  text += ' ';
  appendNumber(text, records.absenceCode);
  text += '\n';
  // The codes are turned into text once, as the inner loop writes one for each state.
  std::string present;
  std::string absent;
  appendNumber(present, records.presenceCode);
  appendNumber(absent, records.absenceCode);
  for (std::size_t i = 0; i < n; ++i) {
    // The region column exists only in three-level text, so the reader must be told the same level
    // when it reads the text back.
    if (!records.twoLevelAnalysis) {
      appendNumber(text, records.regions[i]);
      text += ' ';
    }
    appendNumber(text, records.populations[i]);
    const int8_t* states = records.states.data() + i * m;
    for (std::size_t k = 0; k < m; ++k) {
      text += ' ';
      switch (states[k]) {
        case recordPresent: text += present; break;
        case recordAbsent: text += absent; break;
        case recordMissing:
          // Thrown only on meeting a missing state: records without a missing code are fine as
          // long as every state is scored.
          if (!records.missingCode) throw std::invalid_argument("a missing state needs a missing code");
          text += missing;
          break;
        default: throw std::invalid_argument("a state is 1, 0 or missing");
      }
    }
    text += '\n';
  }
  return text;
}

// Entry i of the records is matched to record i + 1 of `dataSet` by position, so `dataSet` must
// still hold every record, as it does before the filters.
Labels labelsOfRecords(const DataSetRecords& records, const DataSet& dataSet, const std::string& path) {
  std::vector<LabelRecord> rows(static_cast<std::size_t>(records.recordCount()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    LabelRecord& row = rows[i];
    // An individual without a name gets its number counted from 1: entry 4 becomes "5". Population
    // names have no such fallback and must be there for each record.
    row.individual = i < records.individualNames.size() ? records.individualNames[i] : std::to_string(i + 1);
    row.populationName = records.populationNames[i];
    row.population = dataSet.populationNumberOf(static_cast<int32_t>(i) + 1);
    row.regionName = i < records.regionNames.size() ? records.regionNames[i] : std::string();
    row.region = dataSet.regionOf[i];
  }
  return Labels::fromRecords(std::move(rows), path);
}

}  // namespace velmora::jobs
