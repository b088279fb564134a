// SPDX-License-Identifier: GPL-3.0-or-later
// The permutation test of a Mantel statistic: the rows and columns of the
// first matrix (the genetic one) are permuted together, as vegan's mantel
// and mantel.partial permute their first, and r (or the partial r given a
// third matrix) is computed anew; p = (1 + #{r* >= r - 1e-10 max(1, |r|)}) /
// (1 + permutations), one-sided.
//
// Permutation i draws from its own random stream of (seed, i) and is summed
// by one thread in a fixed order, so p does not depend on the thread count.
// The permuted values are compared with the observed one as these same sums
// compute it, so that a permutation that gives back the observed
// arrangement ties with it whatever the rounding.
//
// Cost: the matrix is never copied per permutation. Only the sums of the
// permuted first matrix times the others change (its mean and spread do
// not): for row i of the others, row π(i) of the first matrix, kept whole
// (n x n in the fewest bytes that keep its values exact: whole numbers in
// one or two bytes, at most 256 distinct values as places in a table of
// them, else float, 32-bit whole numbers or double), is read in order at
// the columns of the rows after i (a list that drops one column a row) and
// multiplied by the other's row i scattered by the inverse permutation,
// which stays in the cache. A permutation thus reads half the first matrix
// on average, in order; eight permutations share each row of the others.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/mantel/correlation.h"
#include "analysis/mantel/pair_matrix.h"
#include "base/analysis_control.h"

namespace velmora::mantel {

struct MantelTestSettings {
  int64_t permutations = 9999;
  uint64_t seed = 1;
  // How many permuted values to return, those of permutations 0, 1, ... (at
  // most the permutations); 0: none.
  int64_t keptValues = 0;
};

struct MantelTestOutcome {
  // The observed statistic as the permutations' sums compute it; NaN when
  // undefined (a constant matrix), and then nothing is tested.
  double statistic = std::numeric_limits<double>::quiet_NaN();
  int64_t permutations = 0;     // 0: not tested
  int64_t atLeastObserved = 0;  // permuted values >= the observed one
  double pValue = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> permutedValues;  // of permutations 0, 1, ..., as many as kept
};

// The stream number of the Mantel test's permutations.
inline constexpr uint64_t mantelStream = 0x4D414E54454Cull;

// The matrices of a test, of the same items and at least one pair, none
// constant, each with its spread (spreadOf its values), as the correlations
// of the observed values found them.
struct TestedMatrices {
  const PairMatrix* first = nullptr;  // the one permuted
  Spread firstSpread;
  const PairMatrix* second = nullptr;
  Spread secondSpread;
  const PairMatrix* control = nullptr;  // null: the simple test
  Spread controlSpread;
  double secondControl = std::numeric_limits<double>::quiet_NaN();  // Pearson's r of the second and the control
};

// Returns the test of Pearson's r of the first and the second matrix or,
// with a control, of their partial r given it. Throws AnalysisCancelled.
MantelTestOutcome mantelPermutationTest(const TestedMatrices& matrices, const MantelTestSettings& settings,
                                        const AnalysisControl& analysisControl);

}  // namespace velmora::mantel
