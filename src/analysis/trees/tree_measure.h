// SPDX-License-Identifier: GPL-3.0-or-later
// The distances a tree of individuals or fingerprints can be built on: one
// table from which the command line's --measure names, the report and the
// help take their words.
//
// For two rows, on the markers scored in both (pairwise deletion): a present
// in both, b only in the first, c only in the second, m the markers compared.
#pragma once

#include <optional>
#include <string_view>

namespace velmora::trees {

enum class TreeMeasure : int { jaccard = 0, dice = 1, simpleMatching = 2, excoffier = 3, huff = 4 };

struct TreeMeasureInfo {
  TreeMeasure measure;
  const char* commandLineName;
  const char* caption;  // for the report
  const char* formula;  // for the report
};

inline constexpr TreeMeasureInfo treeMeasures[] = {
    {TreeMeasure::jaccard, "jaccard", "Jaccard", "1 - a/(a + b + c)"},
    {TreeMeasure::dice, "dice", "Dice", "1 - 2a/(2a + b + c)"},
    {TreeMeasure::simpleMatching, "simple-matching", "simple matching", "(b + c)/m"},
    {TreeMeasure::excoffier, "excoffier", "Excoffier et al. (1992)", "(b + c) M'/m, M' the markers kept"},
    {TreeMeasure::huff, "huff", "Huff et al. (1993)", "100 (1 - 2a/(2a + b + c))"},
};

constexpr const TreeMeasureInfo& treeMeasureInfo(TreeMeasure measure) {
  return treeMeasures[static_cast<int>(measure)];
}

// Returns the measure whose command-line name is `name`, or nothing.
constexpr std::optional<TreeMeasure> treeMeasureNamed(std::string_view name) {
  for (const TreeMeasureInfo& info : treeMeasures) {
    if (name == info.commandLineName) return info.measure;
  }
  return std::nullopt;
}

}  // namespace velmora::trees
