// SPDX-License-Identifier: GPL-3.0-or-later
// An import as a whole: a file of another format turned into a VELMORA data
// set and its labels, ready for the editor or for a file.
//
// The data set is three-level when the input has regions and two-level
// otherwise, unless the options say so. Present is written 1, absent 0 and
// missing as the options' missing code (-1 unless chosen otherwise).
#pragma once

#include <cstdint>
#include <string>

#include "formats/importers.h"
#include "formats/marker_table.h"

namespace velmora::formats {

struct ImportOptions {
  int levels = 0;             // 2 or 3; 0: three-level exactly when the input has regions
  int32_t missingCode = -1;   // how missing states are written; never 0 or 1
  const StopFlag* stop = nullptr;  // a stop asked through it ends the reading (Interrupted)
};

struct ImportedDataSet {
  MarkerTable table;
  DataSetNumbering numbering;
  int32_t missingCode = -1;
  int64_t missingCount = 0;  // missing states; when above 0 the data set needs the missing code
  std::string dataSet;       // the data set's text
  std::string labels;        // the labels file's text
};

// Returns whether `code` can be the missing code of an import (a 16-bit number other than 0 and 1).
bool validMissingCode(int64_t code);

// Returns `table` as a data set under `options`. Throws FileError when it
// exceeds the data set's limits.
ImportedDataSet convertTable(MarkerTable table, const ImportOptions& options);

// Returns the file at `path`, read as `format`, as a data set under `options`. Throws FileError.
ImportedDataSet importDataSet(InputFormat format, const std::string& path, const ImportOptions& options);

// Returns what the import made, for the user: counts, kind of data set and
// the missing code used, e.g. "187 individuals, 56 markers, 18 populations:
// a two-level data set; no missing states."
std::string importSummary(const ImportedDataSet& imported);

}  // namespace velmora::formats
