// SPDX-License-Identifier: GPL-3.0-or-later
// What every permutation test of the analyses counts, and the p-value it
// gives: a permuted value counts when it is at least the observed one, a
// permuted value within 1e-10 (relative, at least absolute) below it
// included, so that rounding does not decide ties; p = (1 + those counted) /
// (1 + permutations), one-sided.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora::amova {

// The relative distance below the observed value within which a permuted value ties with it.
inline constexpr double tieTolerance = 1e-10;

// Returns the least permuted value that counts against `observed`.
inline double tieThreshold(double observed) noexcept {
  return observed - tieTolerance * std::max(1.0, std::fabs(observed));
}

// Returns the p-value of `atLeast` counted values among `permutations`.
inline double permutationPValue(int64_t atLeast, int64_t permutations) noexcept {
  return static_cast<double>(1 + atLeast) / static_cast<double>(1 + permutations);
}

}  // namespace velmora::amova
