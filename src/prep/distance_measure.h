// SPDX-License-Identifier: GPL-3.0-or-later
// The three distance measures: one table from which the dialog's list, the
// command line's --measure names and the messages all take their texts.
#pragma once

#include <optional>
#include <string_view>

namespace velmora {

// The measure, by its place in the output-files dialog's list.
enum class DistanceMeasure : int { excoffier = 0, huff = 1, simpleMatching = 2 };

struct DistanceMeasureInfo {
  DistanceMeasure measure;
  const char* caption;          // the entry of the dialog's list
  const char* commandLineName;  // the value of velmora-prep's --measure
};

// Every measure, in the order of the dialog's list.
inline constexpr DistanceMeasureInfo distanceMeasures[] = {
    {DistanceMeasure::excoffier, "Excoffier et al. (1992)", "excoffier"},
    {DistanceMeasure::huff, "Huff et al. (1993)", "huff"},
    {DistanceMeasure::simpleMatching, "Simple Matching coefficient", "simple-matching"},
};

// Returns the table's entry for `measure`.
constexpr const DistanceMeasureInfo& measureInfo(DistanceMeasure measure) {
  return distanceMeasures[static_cast<int>(measure)];
}

// Returns the measure at `position` of the dialog's list, or nothing outside it.
constexpr std::optional<DistanceMeasure> measureAt(int position) {
  if (position < 0 || position >= static_cast<int>(std::size(distanceMeasures))) return std::nullopt;
  return distanceMeasures[position].measure;
}

// Returns the measure whose command-line name is `name`, or nothing.
constexpr std::optional<DistanceMeasure> measureNamed(std::string_view name) {
  for (const DistanceMeasureInfo& info : distanceMeasures) {
    if (name == info.commandLineName) return info.measure;
  }
  return std::nullopt;
}

}  // namespace velmora
