// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the distances are fit for an AMOVA: the square roots of the
// distance-file values must be Euclidean distances.
//
// They are exactly when G = -½ J Δ J (Δ the values, J = I - 11ᵀ/F the
// centring matrix; the matrix of ade4's is.euclid) has no negative
// eigenvalue. The check compares the smallest eigenvalue with the largest and
// speaks up when their ratio is below -1e-5: the seven digits of the file
// alone give ratios near -1e-7 for distances that are Euclidean, so ade4's own
// tolerance of 1e-7 would refuse those. Clones do not matter, so the check
// works on the F fingerprints, unweighted.
//
// How the eigenvalues are found depends on F:
// - up to denseLimit: all eigenvalues of the dense matrix (exact);
// - up to exactLimit: the largest by Spectra's Lanczos solver; then one
//   Cholesky factorization of G + 1e-5·λ_max·I decides exactly whether the
//   ratio is below -1e-5 (it is positive definite when it is not); only then,
//   or when the smallest eigenvalue itself is asked for, Lanczos finds it and
//   a second factorization proves that nothing lies below (else bisection
//   with factorizations finds it);
// - above: one Lanczos run with a fixed budget of products, whose Krylov space
//   gives Ritz values at both ends of the spectrum. Any Ritz value is at
//   least the smallest eigenvalue, so one below -1e-5·λ_max proves the
//   distances non-Euclidean, with the ratio estimated; finding none is not a
//   proof, and a small negative part can be missed. Complete data under the
//   three measures have none (Gower & Legendre 1986), so they stay silent
//   however small the budget.
#pragma once

#include <cstdint>
#include <string>

#include "base/analysis_control.h"
#include "runfiles/distance_triangle.h"

namespace velmora::amova {

// The ratio of the smallest to the largest eigenvalue below which distances count as not Euclidean.
inline constexpr double euclideanThreshold = -1e-5;

struct EuclideanSettings {
  int32_t denseLimit = 1000;
  int32_t exactLimit = 5000;
  // Products of the Lanczos run above exactLimit: missing data with a ratio
  // near -1e-2 come within about 1 % of it by then, and at 32767 fingerprints
  // the run takes about as long as reading the distance file.
  int iterativeProducts = 60;
  // Find the smallest eigenvalue exactly even when the distances are Euclidean
  // (for the Lingoes correction); up to exactLimit only.
  bool needSmallest = false;
};

enum class EuclideanVerdict {
  euclidean,        // the ratio is not below the threshold
  notEuclidean,     // the ratio is below the threshold (proven)
  noNegativeFound,  // above exactLimit: no Ritz value below the threshold within the budget (no note)
};

enum class EigenMethod { dense, factorization, iterative };

struct EuclideanCheck {
  EuclideanVerdict verdict = EuclideanVerdict::euclidean;
  EigenMethod method = EigenMethod::dense;
  int32_t fingerprintCount = 0;
  double largest = 0.0;  // above exactLimit the largest Ritz value of the same run
  // The smallest eigenvalue when `exact`; otherwise the least Ritz value found
  // (at least the smallest eigenvalue, and close to it), or NaN when it was not looked for.
  double smallest = 0.0;
  bool exact = true;
  int64_t products = 0;  // products of the iterative solvers

  // Returns smallest / largest, NaN when the largest is not positive.
  double ratio() const noexcept;
};

// Returns the check of `distances`. Throws AnalysisCancelled.
EuclideanCheck checkEuclidean(const DistanceTriangle& distances, const AnalysisControl& control,
                              const EuclideanSettings& settings = {});

// Returns the note for the user ("Note: ..."), or "" when the distances are
// Euclidean or no negative part was found; an estimated ratio is "about" one.
// It mentions the corrections when `suggestCorrection`.
std::string euclideanNote(const EuclideanCheck& check, bool suggestCorrection = true);

}  // namespace velmora::amova
