// SPDX-License-Identifier: GPL-3.0-or-later
// The distances a tree of populations can be built on: one table from which
// the command line's --population-distance names and the report take their
// words.
#pragma once

#include <optional>
#include <string_view>

namespace velmora::trees {

enum class PopulationDistance : int { nei1972 = 0, nei1978 = 1, phiPT = 2 };

struct PopulationDistanceInfo {
  PopulationDistance distance;
  const char* commandLineName;
  const char* caption;  // for the report
};

inline constexpr PopulationDistanceInfo populationDistances[] = {
    {PopulationDistance::nei1972, "nei1972", "Nei's (1972) standard distance"},
    {PopulationDistance::nei1978, "nei1978", "Nei's (1978) unbiased distance"},
    {PopulationDistance::phiPT, "phi-pt", "pairwise Phi_PT"},
};

constexpr const PopulationDistanceInfo& populationDistanceInfo(PopulationDistance distance) {
  return populationDistances[static_cast<int>(distance)];
}

// Returns the distance whose command-line name is `name`, or nothing.
constexpr std::optional<PopulationDistance> populationDistanceNamed(std::string_view name) {
  for (const PopulationDistanceInfo& info : populationDistances) {
    if (name == info.commandLineName) return info.distance;
  }
  return std::nullopt;
}

}  // namespace velmora::trees
