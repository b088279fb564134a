// SPDX-License-Identifier: GPL-3.0-or-later
// Principal coordinates analysis (PCoA) of the individuals, each fingerprint
// weighted by its share of the individuals, w_f = n_f / N (ade4's dudi.pco
// with row.w = n_f / N).
//
// With A = -½Δ (Δ the distance-file values) and W the diagonal of w:
// G = (I - 1wᵀ) A (I - w1ᵀ), and the axes are the eigenpairs (λ, u) of
// W^½ G W^½ with λ > 1e-7·λ₁, at most K of them. The coordinates of
// fingerprint f are u_f·√λ / √w_f; the percent of an axis is λ over the
// trace of W^½ G W^½ (½ Σ w_a w_b Δ_ab, the total variation, which needs no
// decomposition; for Euclidean distances the sum of all eigenvalues). Each
// axis is turned so that the fingerprint with the largest absolute
// coordinate on it is positive (the first such fingerprint on a tie), so that
// no run and no thread count flips it.
//
// Up to denseLimit carried fingerprints the matrix is decomposed whole; above,
// Spectra's Lanczos solver finds the leading eigenpairs with products over
// the float triangle, never a full decomposition (32767 fingerprints need the
// 2 GiB of the triangle and a few MiB more). Fingerprints that no individual
// carries have weight 0 and take no part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runfiles/run_file_readers.h"
#include "base/analysis_control.h"
#include "analysis/euclidean/euclidean_check.h"

namespace velmora::amova {

// The largest number of axes that can be asked for.
inline constexpr int largestAxisCount = 100;

struct PcoaSettings {
  int axes = 10;  // K, 1..largestAxisCount
  int32_t denseLimit = 500;
  EuclideanSettings euclidean;
};

struct PcoaFingerprint {
  int32_t number = 0;  // as in the files, from 1
  int64_t individuals = 0;
  double weight = 0.0;
  std::vector<int32_t> populations;  // the numbers of the populations it occurs in, ascending
};

struct PcoaResult {
  int32_t fingerprintCount = 0;  // of the distance file
  int64_t individualCount = 0;
  int64_t populationCount = 0;
  int axesAsked = 0;
  double trace = 0.0;
  std::vector<double> eigenvalues;            // of the kept axes, largest first
  std::vector<PcoaFingerprint> fingerprints;  // those with individuals, ascending
  std::vector<double> coordinates;            // fingerprints x axes, by rows
  EuclideanCheck check;
  std::vector<std::string> notes;

  // Returns the number of kept axes.
  std::size_t axisCount() const noexcept { return eigenvalues.size(); }
  // Returns the coordinate of fingerprint row `f` on axis `k` (both from 0).
  double coordinate(std::size_t f, std::size_t k) const { return coordinates[f * axisCount() + k]; }
  // Returns the percent of the total variation that axis `k` explains.
  double percent(std::size_t k) const;
};

// Returns the PCoA of `input`. Throws AnalysisCancelled, AnalysisRefused when
// the solver does not converge.
PcoaResult principalCoordinates(const AmovaInput& input, const AnalysisControl& control,
                                const PcoaSettings& settings = {});

}  // namespace velmora::amova
