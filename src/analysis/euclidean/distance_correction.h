// SPDX-License-Identifier: GPL-3.0-or-later
// The corrections that make non-Euclidean distances Euclidean before an
// analysis, with the constants of ade4's cailliez() and lingoes(), computed on
// the matrix of the F fingerprints:
//
// - Lingoes (1971): every value v of the distance file (a squared distance)
//   off the diagonal becomes v + 2c, c being minus the smallest eigenvalue of
//   G = -½ J Δ J;
// - Cailliez (1983): every distance √v off the diagonal becomes √v + c, so
//   v becomes (√v + c)²; c is the largest real eigenvalue of the 2F x 2F
//   matrix [[0, 2G], [-I, -4G₂]], G₂ = -½ J D J with D the distances √v.
//
// Both work up to 5000 fingerprints and are refused above. The corrected
// values are computed in double; as the analyses read float triangles, each
// is kept as its nearest float plus the float nearest to what is left over:
// the sums of squares are linear in the values, so the two triangles
// together give them to about 1e-14, while the permutation tests walk the
// first triangle alone.
#pragma once

#include <cstdint>
#include <string>

#include "base/analysis_control.h"
#include "runfiles/distance_triangle.h"
#include "analysis/euclidean/euclidean_check.h"

namespace velmora::amova {

enum class DistanceCorrection { none, cailliez, lingoes };

// The largest number of fingerprints a correction is computed for.
inline constexpr int32_t correctionLimit = 5000;

struct CorrectedDistances {
  DistanceCorrection kind = DistanceCorrection::none;
  double constant = 0.0;
  DistanceTriangle rounded;    // the corrected values as floats
  DistanceTriangle remainder;  // the corrected values minus `rounded`, as floats
};

struct CorrectionSettings {
  // The Cailliez matrix is decomposed whole up to this F (2F x 2F); above,
  // Spectra's Arnoldi solver has this many restarts before bisection with
  // Cholesky factorizations takes over (0: bisection at once).
  int32_t cailliezDenseLimit = 200;
  int cailliezRestarts = 30;
};

// Returns the name of `kind` as the output shows it ("Cailliez", "Lingoes", "none").
std::string correctionName(DistanceCorrection kind);

// Returns the word of `kind` that --correction takes ("none", "cailliez", "lingoes").
const char* correctionWord(DistanceCorrection kind);

// Returns the Lingoes constant, minus the smallest eigenvalue of an exact `check`.
double lingoesConstant(const EuclideanCheck& check);

// Returns the Cailliez constant of `distances`. Throws AnalysisCancelled.
double cailliezConstant(const DistanceTriangle& distances, const AnalysisControl& control,
                        const CorrectionSettings& settings = {});

// Returns `distances` corrected by `kind` with `constant`.
CorrectedDistances correctDistances(const DistanceTriangle& distances, DistanceCorrection kind, double constant);

// Returns the corrected distances of `kind` for `distances`, whose check is
// `check` (exact, with the smallest eigenvalue, for Lingoes). Throws
// AnalysisRefused above correctionLimit fingerprints, AnalysisCancelled.
CorrectedDistances correctedDistances(const DistanceTriangle& distances, DistanceCorrection kind,
                                      const EuclideanCheck& check, const AnalysisControl& control,
                                      const CorrectionSettings& settings = {});

// Returns the line that says which correction was applied with which constant.
std::string correctionLine(const CorrectedDistances& corrected);

}  // namespace velmora::amova
