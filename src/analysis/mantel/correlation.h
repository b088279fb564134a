// SPDX-License-Identifier: GPL-3.0-or-later
// The correlations of a Mantel test: Pearson's r of two sets of pair values
// and the partial correlation of the first two of three given the third,
// (r_xy - r_xz r_yz) / sqrt((1 - r_xz²)(1 - r_yz²)), as vegan's
// mantel.partial computes it. Sums are compensated, so that r of millions of
// pairs keeps its last digits.
#pragma once

#include <vector>

namespace velmora::mantel {

// The mean of a set of values and their sum of squared deviations from it.
struct Spread {
  double mean = 0.0;
  double sumOfSquares = 0.0;
};

// Returns whether every value equals the first (true for none).
bool isConstant(const std::vector<double>& values) noexcept;

// Returns the mean and sum of squares of `values`.
Spread spreadOf(const std::vector<double>& values) noexcept;

// Returns the sum of (x - mean x)(y - mean y) over the values.
double sumOfCrossProducts(const std::vector<double>& x, double meanX, const std::vector<double>& y,
                          double meanY) noexcept;

// Returns Pearson's r of x and y (of equal size); NaN when either is constant.
double pearsonCorrelation(const std::vector<double>& x, const std::vector<double>& y) noexcept;

// Returns Pearson's r of x and y of spreads sx and sy (spreadOf them),
// neither constant: the value of the above, without finding the spreads again.
double pearsonCorrelation(const std::vector<double>& x, const Spread& sx, const std::vector<double>& y,
                          const Spread& sy) noexcept;

// Returns the partial correlation of x and y given z; NaN when r_xz or r_yz
// is ±1 or any of them NaN.
double partialCorrelation(double rxy, double rxz, double ryz) noexcept;

}  // namespace velmora::mantel
