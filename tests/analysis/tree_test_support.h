// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the dendrograms share: the figures of R
// (expected/tree_expected.tsv, made by expected/make_tree_expected.R), the
// data sets of data/trees read as a tree job reads them, and a tree's
// clades or splits as 0/1 texts over its leaves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/jobs/data_set_input.h"
#include "analysis/trees/tree.h"

namespace velmora::trees::testing {

inline const std::string treeDataDir = std::string(VELMORA_SOURCE_DIR) + "/tests/data/trees";

// Returns the fields of every line of expected/tree_expected.tsv whose kind
// and set are `kind` and `set`, without those two.
inline std::vector<std::vector<std::string>> expectedLines(const std::string& kind, const std::string& set) {
  std::ifstream in(std::string(VELMORA_AMOVA_EXPECTED_DIR) + "/tree_expected.tsv");
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> parts;
    for (std::string field; std::getline(fields, field, '\t');) parts.push_back(field);
    if (parts.size() >= 2 && parts[0] == kind && parts[1] == set) lines.emplace_back(parts.begin() + 2, parts.end());
  }
  return lines;
}

// Returns data set `name` of data/trees, read as a tree job reads it: with
// missing code 9 and filters that keep everything when `missingCode`.
inline jobs::PreparedDataSet readTreeDataSet(const std::string& name, bool missingCode = false) {
  jobs::DataSetSource source;
  source.dataFilePath = treeDataDir + "/" + name;
  source.twoLevelAnalysis = true;
  if (missingCode) source.missingData = {9, 100, 100};
  return jobs::prepareDataSet(source, AnalysisControl{});
}

// Returns the clades (or splits, as the side without leaf 0) of the inner
// nodes of `tree` below its root as 0/1 texts.
inline std::set<std::string> leafSetTexts(const Tree& tree, bool unrooted) {
  std::set<std::string> texts;
  for (int32_t node = tree.leafCount; node < static_cast<int32_t>(tree.nodes.size()); ++node) {
    if (node == tree.root) continue;
    std::string text(static_cast<std::size_t>(tree.leafCount), '0');
    for (int32_t leaf : leavesBelow(tree, node)) text[static_cast<std::size_t>(leaf)] = '1';
    if (unrooted && text[0] == '1') {
      for (char& c : text) c = c == '1' ? '0' : '1';
    }
    texts.insert(text);
  }
  return texts;
}

}  // namespace velmora::trees::testing
