// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/data_set_source.h"

#include <map>
#include <set>

#include "prep/data_set.h"
#include "prep/data_set_reader.h"
#include "base/engine_error.h"
#include "base/file_error.h"

namespace velmora::formats {

namespace {

// The one place where the engine reads a data set for an export: states equal
// to `missingCode` are kept as not scored, as a run keeps them.
DataSet readForExport(const std::string& path, bool threeLevel, std::optional<int32_t> missingCode) {
  // The reader's second argument has the opposite sense of threeLevel, hence the negation.
  return readDataSet(path, !threeLevel, missingCode);
}

// Returns whether marker `marker` (from 0) of record `record` (from 1) is missing.
bool isMissing(const DataSet& dataSet, int32_t record, int32_t marker) {
  return !dataSet.states.isScored(record, marker);
}

}  // namespace

MarkerTable tableFromDataSet(const std::string& path, bool threeLevel, std::optional<int32_t> missingCode,
                             const Labels* labels, std::vector<std::string>* notes) {
  DataSet dataSet;
  try {
    // The engine's error is turned into a FileError naming the data set, so that callers have one
    // kind of error to handle. The hint about --missing-code is added only for a bad marker code
    // when no missing code was given.
    dataSet = readForExport(path, threeLevel, missingCode);
  } catch (const EngineError& error) {
    std::string problem = error.where();
    if (error.kind() == ErrorKind::markerCode && !missingCode) {
      problem += " (give --missing-code when the data set marks missing states with a code of its own)";
    }
    throw FileError(path, 0, 0, problem);
  }
  const PopulationLayout& layout = dataSet.layout;
  const auto n = static_cast<std::size_t>(dataSet.individualCount);
  if (labels) {
    const std::vector<LabelRecord>& records = labels->records();
    // Checked before the loop below, which takes records[i] for each i up to n and would run past
    // the end of a shorter list.
    if (records.size() != n) {
      throw FileError(labels->path(), 0, 0, "the labels list " + std::to_string(records.size()) +
                                                  " records, but the data set " + path + " has " + std::to_string(n));
    }
    for (std::size_t i = 0; i < n; ++i) {
      const LabelRecord& record = records[i];
      // The data set counts records from 1 while the labels are indexed from 0, so index 0 is
      // compared with record 1.
      const int32_t population = dataSet.populationNumberOf(static_cast<int32_t>(i) + 1);
      if (record.population != population) {
        throw FileError(labels->path(), record.row, 4,
                          "record " + std::to_string(i + 1) + " is in population " + std::to_string(population) +
                              " of the data set, not in " + std::to_string(record.population));
      }
      // Regions are compared only for a three-level data set; in a two-level one the region column
      // of the labels is not looked at.
      if (threeLevel && record.region != dataSet.regionOf[i]) {
        throw FileError(labels->path(), record.row, 6,
                          "record " + std::to_string(i + 1) + " is in region " + std::to_string(dataSet.regionOf[i]) +
                              " of the data set, not in " + std::to_string(record.region));
      }
    }
  }

  // Marker names are left unfilled and the places of regions, populations and individuals stay at
  // their defaults, as nothing here takes them from the data set.
  MarkerTable table;
  table.path = path;
  table.markerCount = dataSet.markerCount;
  // Populations (and regions) with individuals, in running-number order.
  std::map<std::pair<int, int>, int32_t> populationIndex;  // (region, population) -> table index
  // Names must be unique within a region only. In a two-level data set regionIndex stays -1, so
  // all populations share one set of names.
  std::set<std::pair<int32_t, std::string>> namesInRegion;
  for (int r = 1; r <= layout.regionCount(); ++r) {
    int32_t regionIndex = -1;
    for (int p = 1; p <= layout.populationsInRegion(r); ++p) {
      const int32_t running = layout.populationNumber(r, p);
      // Skipped populations take no table index, so an index can fall behind the running number:
      // when the second of three populations is empty, the third gets index 1.
      if (layout.populationSize(r, p) == 0) {
        if (notes) notes->push_back("population " + std::to_string(running) + " has no individuals and is left out");
        continue;
      }
      const LabelRecord* labelled = labels ? labels->firstOfPopulation(running) : nullptr;
      // The region is added at its first population with individuals, so a region whose
      // populations are all empty never enters the table, and regionIndex need not equal r - 1.
      if (threeLevel && regionIndex < 0) {
        std::string name = labelled && !labelled->regionName.empty() ? labelled->regionName : "region" + std::to_string(r);
        regionIndex = static_cast<int32_t>(table.regions.size());
        table.regions.push_back({std::move(name), {}});
      }
      std::string name = labelled && !labelled->populationName.empty() ? labelled->populationName
                                                                         : "pop" + std::to_string(running);
      // A name twice in one region would be one population when read back.
      if (!namesInRegion.emplace(regionIndex, name).second) {
        // The suffix is repeated until the name is free: a second "north" with running number 7
        // becomes "north_7", or "north_7_7" if that is taken too. The emplace in the loop
        // condition both tests the name and reserves it for later populations.
        std::string unique = name + "_" + std::to_string(running);
        while (!namesInRegion.emplace(regionIndex, unique).second) unique += "_" + std::to_string(running);
        if (notes) {
          notes->push_back("population " + std::to_string(running) + " shares the name \"" + name +
                           "\" with another population of its region and is written as \"" + unique + "\"");
        }
        name = unique;
      }
      // Keyed by the region and population numbers that each individual carries, so the
      // individuals below find their table index despite skipped populations.
      populationIndex[{r, p}] = static_cast<int32_t>(table.populations.size());
      table.populations.push_back({std::move(name), regionIndex, {}});
    }
  }
  table.individuals.reserve(n);
  table.states.resize(n * static_cast<std::size_t>(dataSet.markerCount));
  for (std::size_t i = 0; i < n; ++i) {
    const auto record = static_cast<int32_t>(i) + 1;
    std::string name = labels ? labels->records()[i].individual : std::to_string(record);
    // An individual's population has at least that individual, so it was not skipped above and
    // at() finds its entry.
    table.individuals.push_back({std::move(name), populationIndex.at({dataSet.regionOf[i], dataSet.populationOf[i]}), {}});
    // States lie row by row, one row per individual: with 50 markers, the individual at index 2
    // starts at position 100.
    int8_t* states = table.states.data() + i * static_cast<std::size_t>(dataSet.markerCount);
    for (int32_t k = 0; k < dataSet.markerCount; ++k) {
      // Missing is asked first; otherwise a state that was not scored would fall through to
      // absent. Records count from 1 here, markers from 0.
      states[k] = isMissing(dataSet, record, k) ? stateMissing
                  : dataSet.states.isPresent(record, k) ? statePresent
                                                        : stateAbsent;
    }
  }
  return table;
}

}  // namespace velmora::formats
