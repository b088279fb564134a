// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/least_squares.h"

namespace velmora::mantel {

// Fits y on x about the means: the slope is the cross-product sum over x's sum of squares, and the
// intercept puts (mean x, mean y) on the line.
FittedLine leastSquaresLine(const std::vector<double>& x, const Spread& sx, const std::vector<double>& y,
                            const Spread& sy) noexcept {
  FittedLine line;
  line.slope = sumOfCrossProducts(x, sx.mean, y, sy.mean) / sx.sumOfSquares;
  line.intercept = sy.mean - line.slope * sx.mean;
  return line;
}

}  // namespace velmora::mantel
