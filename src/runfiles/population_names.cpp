// SPDX-License-Identifier: GPL-3.0-or-later
#include "runfiles/population_names.h"

namespace velmora::amova {

// Turns population numbers into text for reports. The legend takes each name from this lookup,
// where a number without a name stands for itself: population 4, missing from a non-empty map, is
// listed as "4 4".
std::string populationLabel(int32_t number, const PopulationNames& names) {
  const auto found = names.find(number);
  return found == names.end() ? std::to_string(number) : found->second;
}

std::vector<std::string> populationLegend(const std::vector<int32_t>& numbers, const PopulationNames& names) {
  std::vector<std::string> lines;
  if (names.empty()) return lines;
  constexpr std::size_t width = 80;
  const std::string indent = "             ";  // as wide as "Populations: "
  std::string line = "Populations: ";
  bool first = true;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    std::string item = std::to_string(numbers[k]) + " " + populationLabel(numbers[k], names);
    if (k + 1 < numbers.size()) item += ",";
    // The 1 counts the joining blank, so a line may fill all 80 columns. The first item stays
    // beside the heading, however long.
    if (!first && line.size() + 1 + item.size() > width) {
      lines.push_back(line);
      line = indent + item;
    } else {
      line += (first ? "" : " ") + item;
    }
    first = false;
  }
  lines.push_back(line);
  return lines;
}

}  // namespace velmora::amova
