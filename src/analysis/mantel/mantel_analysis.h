// SPDX-License-Identifier: GPL-3.0-or-later
// One Mantel test of pair values already made: Mantel's r of the genetic
// and geographic distances (Pearson on the values, or Spearman on their
// average ranks), or the partial r given a control matrix, its permutation
// test, and the least-squares line of genetic on geographic distance (on
// the values, whatever the method, and without the control).
//
// A matrix whose values are all equal leaves r, p and (for the genetic or
// geographic one) the line undefined, with a note that says which.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analysis/mantel/least_squares.h"
#include "analysis/mantel/mantel_test.h"
#include "analysis/mantel/pair_matrix.h"
#include "base/analysis_control.h"

namespace velmora::mantel {

enum class Method { pearson, spearman };

struct MantelSettings {
  Method method = Method::pearson;
  int64_t permutations = 9999;
  uint64_t seed = 1;
  int64_t keptPermutedValues = 0;  // for a histogram; 0: none
};

struct MantelOutcome {
  double r = std::numeric_limits<double>::quiet_NaN();  // Mantel's r, or the partial r given the control
  // With a control: the correlations the partial r is made of (of the ranks under Spearman).
  double rGeneticGeographic = std::numeric_limits<double>::quiet_NaN();
  double rGeneticControl = std::numeric_limits<double>::quiet_NaN();
  double rGeographicControl = std::numeric_limits<double>::quiet_NaN();
  MantelTestOutcome test;
  FittedLine line;                 // genetic = slope * geographic + intercept
  std::vector<std::string> notes;  // a constant matrix
};

// Returns the test of `genetic` against `geographic` (given `control`, may
// be null), all of the same items. Throws AnalysisCancelled.
MantelOutcome mantelTest(const PairMatrix& genetic, const PairMatrix& geographic, const PairMatrix* control,
                         const MantelSettings& settings, const AnalysisControl& analysisControl);

}  // namespace velmora::mantel
