// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/correlation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/linalg/compensated_sum.h"

namespace velmora::mantel {

// Computes correlations from lists of pair values. spreadOf finds the mean in a first pass and the
// squared deviations in a second; pearsonCorrelation divides the cross products by the root of
// both sums of squares. Callers that pass spreads skip the test for constant values, so they must
// make sure of it themselves.
bool isConstant(const std::vector<double>& values) noexcept {
  return std::all_of(values.begin(), values.end(), [&](double value) { return value == values.front(); });
}

Spread spreadOf(const std::vector<double>& values) noexcept {
  Spread spread;
  if (values.empty()) return spread;
  amova::CompensatedSum sum;
  for (const double value : values) sum.add(value);
  spread.mean = sum.value() / static_cast<double>(values.size());
  amova::CompensatedSum squares;
  for (const double value : values) squares.add((value - spread.mean) * (value - spread.mean));
  spread.sumOfSquares = squares.value();
  return spread;
}

double sumOfCrossProducts(const std::vector<double>& x, double meanX, const std::vector<double>& y,
                          double meanY) noexcept {
  amova::CompensatedSum sum;
  for (std::size_t k = 0; k < x.size(); ++k) sum.add((x[k] - meanX) * (y[k] - meanY));
  return sum.value();
}

double pearsonCorrelation(const std::vector<double>& x, const std::vector<double>& y) noexcept {
  // The test comes first because a constant set has no deviations to divide by, and a rounded mean
  // could leave tiny ones that give a meaningless r.
  if (x.empty() || isConstant(x) || isConstant(y)) return std::numeric_limits<double>::quiet_NaN();
  return pearsonCorrelation(x, spreadOf(x), y, spreadOf(y));
}

double pearsonCorrelation(const std::vector<double>& x, const Spread& sx, const std::vector<double>& y,
                          const Spread& sy) noexcept {
  const double r = sumOfCrossProducts(x, sx.mean, y, sy.mean) / std::sqrt(sx.sumOfSquares * sy.sumOfSquares);
  // Rounding can carry a perfect correlation just past 1.
  return std::clamp(r, -1.0, 1.0);
}

double partialCorrelation(double rxy, double rxz, double ryz) noexcept {
  const double denominator = std::sqrt((1.0 - rxz * rxz) * (1.0 - ryz * ryz));
  // The negated comparison also catches a NaN denominator. For 0.5, 0.6 and 0.8 it is sqrt(0.64 *
  // 0.36) = 0.48, and the result 0.02 / 0.48, about 0.042.
  if (!(denominator > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return (rxy - rxz * ryz) / denominator;
}

}  // namespace velmora::mantel
