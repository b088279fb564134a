// SPDX-License-Identifier: GPL-3.0-or-later
// The table every import builds and every export of a data set writes: named
// individuals in named populations (and regions, when the input has them),
// each scored present, absent or missing for the same markers.
//
// Populations and regions are kept in the order of their first appearance
// among the individuals. A population is a name within its region: the same
// name in two regions is two populations. Where a population or region first
// appears (row and column of the input) is kept for messages about limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::formats {

// One marker state: the table's codes, whatever the input wrote.
inline constexpr int8_t statePresent = 1;
inline constexpr int8_t stateAbsent = 0;
inline constexpr int8_t stateMissing = -1;

// Where something stands in the input, for messages (0: unknown).
struct InputPlace {
  int64_t row = 0;
  int64_t column = 0;
};

struct TableRegion {
  std::string name;
  InputPlace place;
};

struct TablePopulation {
  std::string name;
  int32_t region = -1;  // index into regions; -1 when the table has no regions
  InputPlace place;
};

struct TableIndividual {
  std::string name;
  int32_t population = 0;  // index into populations
  InputPlace place;
};

struct MarkerTable {
  std::string path;  // the input, for messages
  int32_t markerCount = 0;
  std::vector<std::string> markerNames;  // markerCount names ("" where the input names none)
  std::vector<TableRegion> regions;      // empty: the input has no regions
  std::vector<TablePopulation> populations;
  std::vector<TableIndividual> individuals;
  std::vector<int8_t> states;  // individuals x markerCount, row by row

  // Returns whether the input has regions.
  bool hasRegions() const { return !regions.empty(); }
  // Returns the state of marker `marker` (from 0) of individual `individual` (from 0).
  int8_t state(std::size_t individual, std::size_t marker) const {
    return states[individual * static_cast<std::size_t>(markerCount) + marker];
  }
  // Returns the number of missing states.
  int64_t missingCount() const;
  // Returns the name of marker `marker` (from 0): its own, or "m1", "m2", ...
  std::string markerName(std::size_t marker) const;
};

// The numbers a data set gives the table's populations and regions.
struct DataSetNumbering {
  bool threeLevel = false;
  int32_t regionCount = 0;          // 1 in a two-level data set
  std::vector<int32_t> region;      // per table population: its region number, from 1
  std::vector<int32_t> population;  // per table population: its number within its region (three-level) or overall
  std::vector<int32_t> running;     // per table population: its running number, as the population files show it
  std::vector<int32_t> populationsInRegion;  // per region number - 1
};

// Returns the numbering of `table` as a three-level (`threeLevel`) or
// two-level data set: regions 1, 2, ... in order of first appearance and
// populations 1, 2, ... in order of first appearance within their region or
// overall. A table without regions has one region. Throws FileError when
// the data set's limits are exceeded: at most 255 populations (two-level), or
// 100 regions of at most 100 populations each (three-level).
DataSetNumbering numberDataSet(const MarkerTable& table, bool threeLevel);

// Returns the table as a data set: "N M", "1 0", then one record per
// individual (region, population, states; or population, states), states
// written 1, 0 and `missingCode`, fields separated by one space, CR LF line ends.
std::string dataSetText(const MarkerTable& table, const DataSetNumbering& numbering, int32_t missingCode);

// Returns the labels file of the data set: the header
// "record,individual,population_name,population,region_name,region", then one
// row per record (population: the running number; region_name: "" in a
// two-level data set or when the input has none).
std::string labelsText(const MarkerTable& table, const DataSetNumbering& numbering);

}  // namespace velmora::formats
