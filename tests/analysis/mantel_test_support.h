// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the Mantel test share: populations as the items it pairs.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/mantel/mantel_items.h"
#include "runfiles/population_names.h"

namespace velmora::mantel::testing {

// Whether the items of populations() carry the names of their labels file, as
// a run's items do, or no name of their own (the labels file's names alone).
enum class ItemNames { labelled, none };

// Returns the populations `numbers` (ascending) as the items of a Mantel test
// at the population level, `names` the names of their labels file.
inline MantelItems populations(std::vector<int32_t> numbers, amova::PopulationNames names = {},
                               ItemNames itemNames = ItemNames::labelled) {
  MantelItems items;
  items.level = Level::population;
  for (const int32_t number : numbers) {
    const auto found = names.find(number);
    const bool named = itemNames == ItemNames::labelled && found != names.end();
    items.items.push_back({number, number, named ? found->second : ""});
  }
  items.populationNames = std::move(names);
  return items;
}

}  // namespace velmora::mantel::testing
