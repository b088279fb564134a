// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/data_set_input.h"

#include <utility>

#include "prep/data_set_reader.h"
#include "prep/individuals_table.h"
#include "runfiles/run_fit.h"

namespace velmora::jobs {

DataSetSource sourceOfRecords(std::shared_ptr<const DataSetRecords> records, MissingDataChoice missingData,
                              std::string name) {
  DataSetSource source;
  source.dataFilePath = std::move(name);
  source.twoLevelAnalysis = records->twoLevelAnalysis;
  missingData.code = records->missingCode;
  source.missingData = missingData;
  source.records = std::move(records);
  return source;
}

PreparedDataSet prepareDataSet(const DataSetSource& source, const AnalysisControl& control) {
  PreparedDataSet prepared;
  if (source.records) {
    if (control.progress) control.progress("reading the data set", 0, 0);
    prepared.dataSet =
        readDataSetFromText(dataSetTextOf(*source.records), source.twoLevelAnalysis, source.missingData.code);
    // Named before the filters, which leave the records' running numbers as they are.
    if (source.records->named()) {
      prepared.labels = labelsOfRecords(*source.records, prepared.dataSet, source.dataFilePath + " (names)");
    }
  } else {
    // The labels first: a labels file that cannot be read ends the job before the long work.
    if (!source.labelsPath.empty()) prepared.labels = Labels::read(source.labelsPath);
    if (control.progress) control.progress("reading the data set", 0, 0);
    prepared.dataSet = readDataSet(source.dataFilePath, source.twoLevelAnalysis, source.missingData.code);
  }
  throwIfCancelled(control);
  // Where each record stands before the filters leave some out: the individuals' table and the labels' check.
  prepared.places = recordPlacesOf(prepared.dataSet);
  if (source.missingData.code) prepared.tally = applyMissingDataFilters(prepared.dataSet, source.missingData);
  throwIfCancelled(control);
  if (control.progress) control.progress("extracting fingerprints", 0, 0);
  prepared.fingerprints = extractFingerprints(prepared.dataSet, [&](int32_t, int32_t) {});
  throwIfCancelled(control);
  if (prepared.labels) {
    checkLabelsFit(*prepared.labels,
                   individualRowsOf(prepared.places, prepared.dataSet, prepared.fingerprints, nullptr),
                   source.dataFilePath);
  }
  return prepared;
}

}  // namespace velmora::jobs
