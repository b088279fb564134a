// SPDX-License-Identifier: GPL-3.0-or-later
// A data set and its run in memory.
#include "analysis/jobs/data_set_run.h"

#include <memory>
#include <utility>

namespace velmora::jobs {

// The preparation comes first because the distances, the names and the individuals' rows are all
// made from it, and so share its fingerprint numbers.
DataSetRun runOfDataSet(const DataSetSource& source, DistanceMeasure measure, const AnalysisControl& control) {
  DataSetRun run;
  run.prepared = prepareDataSet(source, control);
  run.input.inMemory = std::make_shared<const amova::AmovaInput>(
      runInMemory(run.prepared.fingerprints, run.prepared.dataSet.layout, measure, control));
  // Built piece by piece: GCC 12 warns falsely on a chain of + at -O3.
  std::string name = "(";
  name += measureInfo(measure).commandLineName;
  name += " distances of ";
  name += source.dataFilePath;
  name += ")";
  // A description for reports, not a path: the distances themselves are in inMemory.
  run.input.files.distance = std::move(name);
  if (run.prepared.labels) run.input.names = run.prepared.labels->populationNames();
  run.individuals = std::make_shared<const std::vector<IndividualRow>>(
      individualRowsOf(run.prepared.places, run.prepared.dataSet, run.prepared.fingerprints,
                       run.prepared.labels ? &*run.prepared.labels : nullptr));
  return run;
}

std::size_t individualPairCount(const DataSetRun& run) {
  const auto n = static_cast<std::size_t>(run.prepared.dataSet.individualCount);
  // For n = 0 the subtraction would wrap around, hence the test. Five individuals give 5 * 4 / 2 =
  // 10 pairs.
  return n * (n > 0 ? n - 1 : 0) / 2;
}

void individualDistances(const DataSetRun& run, double* out, const AnalysisControl& control) {
  const std::vector<int32_t>& fingerprintOf = run.prepared.fingerprints.fingerprintOf;
  const amova::DistanceTriangle& distances = run.input.inMemory->distances;
  const auto n = static_cast<int64_t>(run.prepared.dataSet.individualCount);
  // Individual i's pairs start after those of the individuals before it.
  runTasks(control, n, [&](int64_t i, int) {
    const auto first = static_cast<std::size_t>(i);
    // With n = 5, row 2 starts at 2 * (10 - 2 - 1) / 2 = 7, after the 4 + 3 pairs of rows 0 and 1.
    // The product is always even, and rows do not overlap, so tasks can write without a lock.
    double* row = out + first * static_cast<std::size_t>(2 * n - i - 1) / 2;
    // Fingerprints are numbered from 1, the triangle's indices from 0.
    const int32_t a = fingerprintOf[first] - 1;
    for (int64_t j = i + 1; j < n; ++j) row[j - i - 1] = distances.at(a, fingerprintOf[static_cast<std::size_t>(j)] - 1);
  });
}

}  // namespace velmora::jobs
