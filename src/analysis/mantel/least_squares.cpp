// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/least_squares.h"

#include "analysis/mantel/correlation.h"

namespace velmora::mantel {

FittedLine leastSquaresLine(const std::vector<double>& x, const std::vector<double>& y) noexcept {
  FittedLine line;
  if (x.empty() || isConstant(x)) return line;
  const Spread sx = spreadOf(x);
  const Spread sy = spreadOf(y);
  line.slope = sumOfCrossProducts(x, sx.mean, y, sy.mean) / sx.sumOfSquares;
  line.intercept = sy.mean - line.slope * sx.mean;
  return line;
}

}  // namespace velmora::mantel
