// SPDX-License-Identifier: GPL-3.0-or-later
// The least-squares line a Mantel test reports and its scatter draws:
// genetic distance on geographic distance, fitted to the values the test
// correlates (after their transformation, never to ranks).
#pragma once

#include <limits>
#include <vector>

#include "analysis/mantel/correlation.h"

namespace velmora::mantel {

struct FittedLine {
  double slope = std::numeric_limits<double>::quiet_NaN();
  double intercept = std::numeric_limits<double>::quiet_NaN();
};

// Returns the line y = slope x + intercept of least squares of x and y of
// spreads sx and sy (spreadOf them); x is not constant.
FittedLine leastSquaresLine(const std::vector<double>& x, const Spread& sx, const std::vector<double>& y,
                            const Spread& sy) noexcept;

}  // namespace velmora::mantel
