// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/marker_table.h"

#include <algorithm>

#include "base/delimited_reader.h"
#include "base/file_error.h"

namespace velmora::formats {

namespace {

// Numbers a table's populations and regions, then writes the table as data set records and as a
// labels file. numberDataSet runs first, and its result goes to both writers, which look numbers
// up by table population index; the numbering must therefore come from the same table. Records
// follow the order of the individuals in both texts, so record i of one describes record i of the
// other.
constexpr int32_t maxPopulationsTwoLevel = 255;
constexpr int32_t maxRegionsThreeLevel = 100;
constexpr int32_t maxPopulationsThreeLevel = 100;

void appendNumber(std::string& text, int64_t value) { text += std::to_string(value); }

}  // namespace

int64_t MarkerTable::missingCount() const {
  return std::count(states.begin(), states.end(), stateMissing);
}

std::string MarkerTable::markerName(std::size_t marker) const {
  // An index past the end of the list and an empty name both fall back to the position counted
  // from 1, so marker 0 becomes "m1".
  if (marker < markerNames.size() && !markerNames[marker].empty()) return markerNames[marker];
  return "m" + std::to_string(marker + 1);
}

DataSetNumbering numberDataSet(const MarkerTable& table, bool threeLevel) {
  DataSetNumbering numbering;
  numbering.threeLevel = threeLevel;
  const std::size_t populationCount = table.populations.size();
  // A population that no individual belongs to never enters populationOrder, so it keeps these
  // values: region 1, population 0, running 0.
  numbering.region.assign(populationCount, 1);
  numbering.population.assign(populationCount, 0);
  numbering.running.assign(populationCount, 0);

  // Regions and populations are numbered in the order of their first
  // individual, which need not be the order of the table's lists.
  std::vector<int32_t> regionNumber(table.regions.size(), 0);
  std::vector<int32_t> populationOrder;
  std::vector<bool> seen(populationCount, false);
  for (const TableIndividual& individual : table.individuals) {
    const auto p = static_cast<std::size_t>(individual.population);
    if (seen[p]) continue;
    seen[p] = true;
    populationOrder.push_back(individual.population);
    const int32_t r = table.populations[p].region;
    // A 0 in regionNumber means "not numbered yet", so a region takes its number from the first of
    // its populations to appear. The count grows by one at a time and the first excess throws,
    // which is why the message can name region 101 outright.
    if (threeLevel && r >= 0 && regionNumber[static_cast<std::size_t>(r)] == 0) {
      const int32_t number = ++numbering.regionCount;
      if (number > maxRegionsThreeLevel) {
        const InputPlace& place = table.regions[static_cast<std::size_t>(r)].place;
        throw FileError(table.path, place.row, place.column,
                          "region " + quotedForMessage(table.regions[static_cast<std::size_t>(r)].name) +
                              " would be region 101; a three-level data set holds at most 100");
      }
      regionNumber[static_cast<std::size_t>(r)] = number;
    }
  }
  // In both cases the loop above has counted no region, yet the populations below fall into region
  // 1, so its counter must exist.
  if (!threeLevel || table.regions.empty()) numbering.regionCount = 1;
  numbering.populationsInRegion.assign(static_cast<std::size_t>(numbering.regionCount), 0);

  for (int32_t p : populationOrder) {
    const auto at = static_cast<std::size_t>(p);
    const TablePopulation& population = table.populations[at];
    int32_t region = 1;
    if (threeLevel && population.region >= 0) region = regionNumber[static_cast<std::size_t>(population.region)];
    // One counter per region both counts and numbers. In a two-level data set all populations
    // share region 1's counter, so the number runs over the whole table and is held to 255 instead
    // of 100.
    const int32_t number = ++numbering.populationsInRegion[static_cast<std::size_t>(region - 1)];
    const int32_t limit = threeLevel ? maxPopulationsThreeLevel : maxPopulationsTwoLevel;
    if (number > limit) {
      throw FileError(table.path, population.place.row, population.place.column,
                        "population " + quotedForMessage(population.name) + " would be population " +
                            std::to_string(number) + (threeLevel ? " of its region" : "") + "; a " +
                            (threeLevel ? "three-level data set holds at most 100 in each region"
                                        : "two-level data set holds at most 255"));
    }
    numbering.region[at] = region;
    numbering.population[at] = number;
  }
  // Running numbers: region 1's populations first, then region 2's, ...
  std::vector<int32_t> firstOfRegion(static_cast<std::size_t>(numbering.regionCount), 0);
  // Each entry is the number of populations in the regions before it. With 3 populations in region
  // 1 and 2 in region 2 the entries are 0 and 3, and population 2 of region 2 gets running number
  // 3 + 2 = 5.
  for (std::size_t r = 1; r < firstOfRegion.size(); ++r) {
    firstOfRegion[r] = firstOfRegion[r - 1] + numbering.populationsInRegion[r - 1];
  }
  for (int32_t p : populationOrder) {
    const auto at = static_cast<std::size_t>(p);
    numbering.running[at] = firstOfRegion[static_cast<std::size_t>(numbering.region[at] - 1)] + numbering.population[at];
  }
  return numbering;
}

std::string dataSetText(const MarkerTable& table, const DataSetNumbering& numbering, int32_t missingCode) {
  std::string text;
  const std::size_t markers = static_cast<std::size_t>(table.markerCount);
  // An estimate, not a limit: two characters per state and ten for the numbers and line end. 100
  // individuals with 50 markers reserve 32 + 100 * 110 = 11032 characters; a longer missing code
  // just makes the string grow.
  text.reserve(32 + table.individuals.size() * (2 * markers + 10));
  appendNumber(text, static_cast<int64_t>(table.individuals.size()));
  text.push_back(' ');
  appendNumber(text, table.markerCount);
  text += "\r\n1 0\r\n";
  const std::string missing = std::to_string(missingCode);
  for (std::size_t i = 0; i < table.individuals.size(); ++i) {
    const auto p = static_cast<std::size_t>(table.individuals[i].population);
    if (numbering.threeLevel) {
      appendNumber(text, numbering.region[p]);
      text.push_back(' ');
    }
    appendNumber(text, numbering.population[p]);
    // Row i starts i * markers states in, so `states` must hold markerCount entries for each
    // individual.
    const int8_t* states = table.states.data() + i * markers;
    for (std::size_t k = 0; k < markers; ++k) {
      text.push_back(' ');
      if (states[k] == statePresent) {
        text.push_back('1');
      } else if (states[k] == stateAbsent) {
        text.push_back('0');
      } else {
        // Any code other than present and absent lands here, not just stateMissing.
        text += missing;
      }
    }
    text += "\r\n";
  }
  return text;
}

std::string labelsText(const MarkerTable& table, const DataSetNumbering& numbering) {
  std::string text = "record,individual,population_name,population,region_name,region\r\n";
  for (std::size_t i = 0; i < table.individuals.size(); ++i) {
    const TableIndividual& individual = table.individuals[i];
    const auto p = static_cast<std::size_t>(individual.population);
    const TablePopulation& population = table.populations[p];
    std::string regionName;
    if (numbering.threeLevel && population.region >= 0) {
      regionName = table.regions[static_cast<std::size_t>(population.region)].name;
    }
    appendNumber(text, static_cast<int64_t>(i) + 1);
    text += "," + csvCell(individual.name) + "," + csvCell(population.name) + ",";
    // The running number, not the one in the data set record: with 3 populations in region 1,
    // population 2 of region 2 is "2 2" there and 5 here.
    appendNumber(text, numbering.running[p]);
    text += "," + csvCell(regionName) + ",";
    appendNumber(text, numbering.region[p]);
    text += "\r\n";
  }
  return text;
}

}  // namespace velmora::formats
