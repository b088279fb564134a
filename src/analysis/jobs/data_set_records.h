// SPDX-License-Identifier: GPL-3.0-or-later
// A data set as plain records, for a front end that holds the individuals'
// states in a table of its own (the R package): the records of a data file
// as the engine's reader reads them, with the names of its labels file, and
// the text that a table of records reads back as, so that every analysis of
// the table is that of a data file holding it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "prep/data_set.h"
#include "runfiles/labels.h"

namespace velmora::jobs {

// One state of a record: the codes of the table, whatever the data set writes.
inline constexpr int8_t recordPresent = 1;
inline constexpr int8_t recordAbsent = 0;
inline constexpr int8_t recordMissing = -1;

struct DataSetRecords {
  bool twoLevelAnalysis = true;
  int32_t presenceCode = 1;
  int32_t absenceCode = 0;
  std::optional<int32_t> missingCode;  // how a missing state is written; needed when one is
  int32_t markerCount = 0;
  std::vector<int32_t> regions;      // per record: its region (1 in a two-level data set)
  std::vector<int32_t> populations;  // per record: its population within its region (two-level: overall)
  std::vector<int8_t> states;        // records x markers, record by record: recordPresent, ...
  // The names, per record; all three empty when the data set has none.
  std::vector<std::string> individualNames;
  std::vector<std::string> populationNames;
  std::vector<std::string> regionNames;  // "" throughout in a two-level data set
  std::vector<std::string> notes;        // what the reader found beside the records

  // Returns the number of records.
  int32_t recordCount() const { return static_cast<int32_t>(populations.size()); }
  // Returns whether the records carry names.
  bool named() const { return !populationNames.empty(); }
};

// Returns the records of the data file at `path`, read by the engine's reader
// as a run reads it (no filter applied), named by the labels file at
// `labelsPath` (none when empty). Throws EngineError (the reader's
// failures), FileError (a labels file that cannot be read or describes
// other records).
DataSetRecords readDataSetRecords(const std::string& path, bool twoLevelAnalysis,
                                  std::optional<int32_t> missingCode, const std::string& labelsPath = {});

// Returns the text of a data set that the reader reads back as `records`:
// "N M", the two codes, then one line per record. Throws
// std::invalid_argument for a state other than the three, or a missing
// state without a missing code.
std::string dataSetTextOf(const DataSetRecords& records);

// Returns the labels of `records`, named as they are, for `dataSet` read from
// their text (whose layout gives the populations' running numbers); `path`
// names them in messages. Throws FileError (one population with two names
// or in two regions). Precondition: records.named().
Labels labelsOfRecords(const DataSetRecords& records, const DataSet& dataSet, const std::string& path);

}  // namespace velmora::jobs
