// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a dense symmetric matrix is positive definite, decided by its
// Cholesky factorization on all the threads an AnalysisControl allows.
//
// The factorization goes by tiles (right-looking: factor the diagonal tile,
// solve the tiles below it, update the rest), each tile worked on by one
// thread with Eigen's kernels, so that the outcome does not depend on the
// thread count. It costs F³/3 multiply-adds, a fraction of what a full
// eigen-decomposition costs, and by Sylvester's law of inertia it answers
// "is every eigenvalue of A above s?" exactly for A - sI: the rounding of
// the factorization (about F·1e-16 of the largest eigenvalue) is far below
// any shift the analyses ask about.
#pragma once

#include <Eigen/Core>

#include "base/analysis_control.h"

namespace velmora::amova {

// Returns whether the symmetric matrix whose lower triangle `matrix` holds is
// positive definite; overwrites that triangle (the upper one is not read).
// Adds one to `meter` (may be null) per tile worked on, which it polls.
// Throws AnalysisCancelled.
bool choleskySucceeds(Eigen::MatrixXd& matrix, const AnalysisControl& control, ProgressMeter* meter = nullptr);

// Returns the tiles choleskySucceeds() works on for `rows` rows when it
// succeeds: the total of its meter.
int64_t choleskyTileCount(Eigen::Index rows);

}  // namespace velmora::amova
