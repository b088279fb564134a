// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of R's ade4 for the analyses beyond the AMOVA table
// (expected/analyses_expected.tsv, made by expected/make_analyses_expected.R),
// and the test data sets read as the analyses read them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runfiles/run_file_readers.h"

namespace velmora::amova::testing {

// One line of the file: its kind and set, then its fields.
struct ExpectedLine {
  std::string kind;
  std::string set;
  std::vector<std::string> fields;
};

// Returns every line of expected/analyses_expected.tsv.
inline std::vector<ExpectedLine> readAnalysesExpected() {
  std::ifstream in(std::string(VELMORA_AMOVA_EXPECTED_DIR) + "/analyses_expected.tsv");
  std::vector<ExpectedLine> lines;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream stream(text);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    if (fields.size() < 2) continue;
    lines.push_back({fields[0], fields[1], std::vector<std::string>(fields.begin() + 2, fields.end())});
  }
  return lines;
}

// Returns the lines of `kind` (and of `set` when not empty).
inline std::vector<ExpectedLine> expectedOf(const std::vector<ExpectedLine>& all, const std::string& kind,
                                            const std::string& set = "") {
  std::vector<ExpectedLine> lines;
  for (const ExpectedLine& line : all) {
    if (line.kind == kind && (set.empty() || line.set == set)) lines.push_back(line);
  }
  return lines;
}

// Returns the input of test data set `name`.
inline AmovaInput loadSet(const std::string& name, unsigned threads = 2) {
  const std::string dir = std::string(VELMORA_AMOVA_DATA_DIR) + "/" + name;
  return loadAmovaInput(dir + "/dist", dir + "/groups", dir + "/pop", threads);
}

// The data sets that R's figures cover.
inline const std::vector<std::string>& referenceSets() {
  static const std::vector<std::string> sets = {"two_level", "three_level", "simple_matching", "huff",
                                                "gaps",      "larger",      "clonal",          "non_euclidean"};
  return sets;
}

// Expects `actual` to equal `expected` to 1e-9 relative (of `scale` when given, else of the value).
inline void expectRelative(double actual, double expected, const std::string& what, double scale = 0.0) {
  const double size = scale > 0.0 ? scale : std::max(std::fabs(expected), 1e-12);
  EXPECT_LE(std::fabs(actual - expected), 1e-9 * size) << what << ": " << actual << " vs R " << expected;
}

}  // namespace velmora::amova::testing
