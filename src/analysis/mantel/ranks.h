// SPDX-License-Identifier: GPL-3.0-or-later
// The ranks of a Spearman Mantel test: tied values share the mean of their
// ranks, as R's rank() and cor(method = "spearman") give them.
//
// The ranks are kept doubled (2 x rank, a whole number even for the half
// ranks of an even tie), so that they are exact in any number type that
// holds them and the permutations can keep them in 32 bits; a correlation
// does not change when its values are doubled.
#pragma once

#include <vector>

#include "base/analysis_control.h"

namespace velmora::mantel {

// Returns twice the mean rank (from 1) of every value of `values`, in their
// order; the values must not be NaN, and there may be at most 2^32 of them.
// Throws AnalysisCancelled.
std::vector<double> doubledRanks(const std::vector<double>& values, const AnalysisControl& control);

}  // namespace velmora::mantel
