// SPDX-License-Identifier: GPL-3.0-or-later
// A Mantel test as a whole, for people and for scripts: what was tested
// (items, distances, their transformations), r and p, the least-squares
// line, and the printed forms of it:
//
// - the text, notes first;
// - CSV for scripts, statistic,value rows: r, p_value, permutations,
//   pairs, slope, intercept (NA: undefined);
// - the pairs table, item_1,name_1,item_2,name_2,genetic,geographic[,control],
//   one row per pair in the order (1,2), (1,3), ..., (2,3), ..., with the
//   values the test correlates (after linearization or the logarithm).
//
// The desktop program shows and saves exactly these texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/mantel/great_circle.h"
#include "analysis/mantel/mantel_analysis.h"
#include "analysis/mantel/mantel_items.h"
#include "analysis/mantel/pair_matrix.h"

namespace velmora::mantel {

// Where the genetic distances come from.
enum class GeneticSource {
  phiPT,       // pairwise Phi_PT of the populations
  linearized,  // Phi_PT / (1 - Phi_PT)
  distance,    // the distance file's values of the individuals' fingerprints
  matrix,      // a matrix file
};

struct MantelReport {
  std::string distancePath;
  int32_t fingerprintCount = 0;
  MantelItems items;
  GeneticSource genetic = GeneticSource::phiPT;
  std::string geneticMatrixPath;  // for GeneticSource::matrix
  Geography geography = Geography::km;
  std::string coordinatesPath;
  std::string controlPath;  // "" : a simple test
  Method method = Method::pearson;
  uint64_t seed = 1;
  std::string cloneCorrection;     // "" when not done
  std::string distanceCorrection;  // "" when not done
  std::vector<std::string> notes;  // what the reading found, and the test's own notes

  // Every pair's values, as the test correlates them; control empty without one.
  PairMatrix geneticDistances;
  PairMatrix geographicDistances;
  PairMatrix controlDistances;
  MantelOutcome outcome;

  bool partial() const noexcept { return !controlPath.empty(); }
};

// Returns the text for people, notes first.
std::string formatMantelReport(const MantelReport& report);

// Returns the decimals the text prints a p-value of `permutations` with: up
// to 8, since 9999 permutations are the default and more are common.
int mantelPValueDecimals(int64_t permutations);

// Returns the statistic,value table (notes are not part of it).
std::string formatMantelCsv(const MantelReport& report);

// Returns the lines that go to the error stream with --csv.
std::vector<std::string> sideLines(const MantelReport& report);

// Hands the pairs table to `sink`, a piece of about a megabyte at a time.
void writeMantelPairs(const MantelReport& report, const std::function<void(std::string_view)>& sink);

// Returns how the text names the genetic distances of `report`.
std::string geneticDescription(const MantelReport& report);

}  // namespace velmora::mantel
