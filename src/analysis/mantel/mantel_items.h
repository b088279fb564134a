// SPDX-License-Identifier: GPL-3.0-or-later
// What a Mantel test pairs: the populations of a run that hold individuals
// (by their running numbers), or its single individuals (by their record
// numbers in the data set), in ascending number, with the names a labels
// file gives them; and how messages and tables name them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runfiles/population_names.h"

namespace velmora::mantel {

enum class Level { population, individual };

struct MantelItem {
  int32_t number = 0;      // the population's running number, or the individual's record number
  int32_t population = 0;  // the population it belongs to (itself at the population level)
  std::string name;        // "" when no labels file names it
};

struct MantelItems {
  Level level = Level::population;
  std::vector<MantelItem> items;  // ascending number
  // The populations' names by running number (a labels file), for
  // coordinates and matrices that name populations; empty: none.
  amova::PopulationNames populationNames;

  std::size_t size() const noexcept { return items.size(); }
};

// Returns "population"/"populations" or "individual"/"individuals".
std::string itemNoun(Level level, bool plural);

// Returns how a message names item `index`: "population 3", "population 3
// (North slope)", "individual 12" (its record number), "individual 12 (B-04)".
std::string describeItem(const MantelItems& items, std::size_t index);

// Returns how a message names the pair of items `first` and `second`:
// "populations 3 and 5", "populations 3 (North slope) and 5 (Ridge)".
std::string describePair(const MantelItems& items, std::size_t first, std::size_t second);

}  // namespace velmora::mantel
