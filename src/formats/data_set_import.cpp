// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/data_set_import.h"

#include <limits>

#include "analysis/report_text.h"

namespace velmora::formats {

using amova::counted;

bool validMissingCode(int64_t code) {
  // The code must differ from 0 and 1 because those are written for absent and present; a missing
  // state would otherwise read as a scored one. Both ends of the 16-bit range are allowed: -32768
  // passes, 32768 does not.
  return code != 0 && code != 1 && code >= std::numeric_limits<int16_t>::min() &&
         code <= std::numeric_limits<int16_t>::max();
}

ImportedDataSet convertTable(MarkerTable table, const ImportOptions& options) {
  ImportedDataSet imported;
  // Without a chosen level the table's regions decide; any chosen level other than 3 gives
  // two-level, even for a table with regions.
  const bool threeLevel = options.levels == 0 ? table.hasRegions() : options.levels == 3;
  // Numbered once, before either text is built, so that the data set and its labels follow the
  // same numbering.
  imported.numbering = numberDataSet(table, threeLevel);
  imported.missingCode = options.missingCode;
  imported.missingCount = table.missingCount();
  imported.dataSet = dataSetText(table, imported.numbering, options.missingCode);
  imported.labels = labelsText(table, imported.numbering);
  // Moved last, because the missing count and both texts above are still made from the table.
  imported.table = std::move(table);
  return imported;
}

ImportedDataSet importDataSet(InputFormat format, const std::string& path, const ImportOptions& options) {
  return convertTable(importFile(format, path, options.stop), options);
}

std::string importSummary(const ImportedDataSet& imported) {
  const MarkerTable& table = imported.table;
  const DataSetNumbering& numbering = imported.numbering;
  int64_t populations = 0;
  for (int32_t count : numbering.populationsInRegion) populations += count;
  std::string text = counted(static_cast<int64_t>(table.individuals.size()), "individual", "individuals") + ", " +
                     counted(table.markerCount, "marker", "markers") + ", ";
  if (numbering.threeLevel) text += counted(numbering.regionCount, "region", "regions") + ", ";
  text += counted(populations, "population", "populations") + ": a " +
          (numbering.threeLevel ? "three-level" : "two-level") + " data set; ";
  // The missing code matters to the user only when some state is written with it, so it is left
  // out here.
  if (imported.missingCount == 0) return text + "no missing states.";
  const int64_t states = static_cast<int64_t>(table.states.size());
  const std::string code = std::to_string(imported.missingCode);
  return text + counted(imported.missingCount, "missing state", "missing states") + " of " + std::to_string(states) +
         ", written as " + code + " (give velmora-prep --missing-code " + code + ").";
}

}  // namespace velmora::formats
