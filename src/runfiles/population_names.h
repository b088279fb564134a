// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the populations, by running number, as a labels file gives
// them (velmora-amova and velmora-pcoa --labels FILE, the desktop program's
// imported documents). The text reports show them; the CSV tables have them
// in name columns beside the numbers, empty without names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmora::amova {

using PopulationNames = std::map<int32_t, std::string>;

// Returns the name of population `number`, or the number itself when `names` has none.
std::string populationLabel(int32_t number, const PopulationNames& names);

// Returns the lines "Populations: 1 NAME, 2 NAME, ..." for `numbers`, wrapped
// to 80 columns; none when `names` is empty.
std::vector<std::string> populationLegend(const std::vector<int32_t>& numbers, const PopulationNames& names);

}  // namespace velmora::amova
