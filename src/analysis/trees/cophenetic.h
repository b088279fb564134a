// SPDX-License-Identifier: GPL-3.0-or-later
// The patristic distances of a tree (the lengths of the paths between its
// leaves) and the cophenetic correlation: Pearson's r between them and the
// distances the tree was built from.
#pragma once

#include <cstdint>
#include <functional>

#include "analysis/trees/distance_matrix.h"
#include "analysis/trees/tree.h"
#include "base/analysis_control.h"

namespace velmora::trees {

// Fills out[0..i-1] with the distances of leaf i to leaves 0..i-1; called on any worker thread.
using DistanceRows = std::function<void(int32_t leaf, double* out)>;

// Returns the patristic distances of `tree`.
DistanceMatrix patristicDistances(const Tree& tree);

// Returns Pearson's r between the distances `rows` gives and the patristic
// distances of `tree`, on the control's threads (stage "cophenetic
// correlation"); NaN when the distances or the patristic distances are all
// equal. The value does not depend on the thread count.
double copheneticCorrelation(const Tree& tree, const DistanceRows& rows, const AnalysisControl& control);

}  // namespace velmora::trees
