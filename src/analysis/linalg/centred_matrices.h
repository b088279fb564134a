// SPDX-License-Identifier: GPL-3.0-or-later
// Dense forms of the centred matrices, for the sizes where a dense method is
// cheap (all eigenvalues of up to a thousand fingerprints, a Cholesky
// factorization of up to five thousand, the Cailliez matrix of a few hundred).
//
// With Δ the distance-file values of the triangle, J = I - 11ᵀ/F:
// - centredMatrix: G = -½ J V J - s·I, V being Δ or its elementwise square
//   roots, s a shift of the diagonal;
// - cailliezMatrix: the matrix whose definiteness says whether √Δ + c is Euclidean;
// - weightedCentredMatrix: W^½ (I - 1wᵀ)(-½Δ)(I - w1ᵀ) W^½ for weights w.
// Both are filled whole (both triangles), column by column on all threads.
#pragma once

#include <Eigen/Core>
#include <vector>

#include "base/analysis_control.h"
#include "runfiles/distance_triangle.h"

namespace velmora::amova {

// Returns -½ J V J - shift·I for V = Δ, or the square roots of Δ when `squareRoots`.
Eigen::MatrixXd centredMatrix(const DistanceTriangle& distances, bool squareRoots, double shift,
                              const AnalysisControl& control);

// Returns G + 2c·G₂ + (c²/2)·I, G = -½ J Δ J and G₂ = -½ J D J (D the square
// roots of Δ): positive definite exactly when the distances √Δ + c are
// Euclidean (its null vector 1 aside, which c²/2 lifts).
Eigen::MatrixXd cailliezMatrix(const DistanceTriangle& distances, double c, const AnalysisControl& control);

// Returns the weighted centred matrix of `distances` for `weights` (F values summing to 1).
Eigen::MatrixXd weightedCentredMatrix(const DistanceTriangle& distances, const std::vector<double>& weights,
                                      const AnalysisControl& control);

// Returns the largest row sum of Δ (an upper bound of |every eigenvalue| of 2G).
double largestRowSum(const DistanceTriangle& distances);

}  // namespace velmora::amova
