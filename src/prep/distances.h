// SPDX-License-Identifier: GPL-3.0-or-later
// Distance coefficients between fingerprints.
//
// For fingerprints i and j with ni and nj present markers, a = the markers
// present in both (one AND and popcount per word), and the other counts follow:
// b = ni - a, c = nj - a, d = M - ni - nj + a, m = b + c. Each distance is
// computed in double and stored once as the nearest float.
//
//   0 "Excoffier et al. (1992)":     D = m
//   1 "Huff et al. (1993)":          D = 100 (1 - 2a / (ni + nj)); 100 when ni + nj = 0
//   2 "Simple Matching coefficient": D = 100 (1 - (a + d) / (a + b + c + d))
//
// Fingerprints with states not scored (rows with a scored plane) are compared
// on the n markers scored in both, a, b, c, d counted there, M' the markers
// kept: Excoffier (b + c) M' / n, Huff as above on the n markers, Simple
// Matching 100 (1 - (a + d) / n). A pair scored throughout gets the value of
// complete data. A pair with n = 0 has no distance at all; the run ends
// before computing when there is one (firstPairWithoutCommonMarker).
//
// The triangle holds F(F-1)/2 floats, lower triangle by rows: row i (2..F)
// holds the distances to fingerprints 1..i-1, the order of the distance file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "prep/distance_measure.h"
#include "prep/fingerprints.h"

namespace velmora {

class DistanceTriangle {
 public:
  DistanceTriangle() = default;
  // Makes room for `fingerprintCount` fingerprints. Throws std::bad_alloc.
  explicit DistanceTriangle(int32_t fingerprintCount);

  int32_t fingerprintCount() const { return m_fingerprintCount; }
  // Returns the i-1 distances of row i (2 <= i <= F) to fingerprints 1..i-1.
  const float* row(int32_t i) const { return m_values.get() + rowOffset(i); }
  float* row(int32_t i) { return m_values.get() + rowOffset(i); }
  // Returns the distance between fingerprints j < i.
  float at(int32_t i, int32_t j) const { return row(i)[j - 1]; }

  // Returns where row i starts among the stored values.
  static std::size_t rowOffset(int32_t i) {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(i - 2) / 2;
  }

 private:
  int32_t m_fingerprintCount = 0;
  struct FreeValues {
    void operator()(float* values) const;
  };
  std::unique_ptr<float[], FreeValues> m_values;  // left uninitialised: every value is computed
};

// Returns the distance for counts a, ni, nj over `markerCount` markers.
float distanceFor(DistanceMeasure measure, int32_t a, int32_t ni, int32_t nj, int32_t markerCount);

// Called on the calling thread with rows 1..F in order while the work goes on;
// row i is reported once the pairs of the rows before it, in the order
// "for i, for j > i", amount to the work already done.
using DistanceRowReporter = std::function<void(int32_t row, int32_t total)>;

// Returns the pairs (i, j), i < j, in ascending order, whose "Huff et al.
// (1993)" distance is undefined: no marker scored in both is present in either
// (with complete data: both fingerprints without any present marker). Pairs
// without a marker scored in both are not among them.
std::vector<std::pair<int32_t, int32_t>> undefinedHuffPairs(const FingerprintTable& fingerprints);

// Returns the first pair (i, j), i < j, in the order "for i, for j > i", of
// fingerprints without any marker scored in both, or nothing.
std::optional<std::pair<int32_t, int32_t>> firstPairWithoutCommonMarker(const FingerprintTable& fingerprints);

// Throws EngineError(malformedInput) naming the first pair of fingerprints
// without any marker scored in both (and their first records), which have no
// distance; returns when there is none.
void refusePairsWithoutCommonMarker(const FingerprintTable& fingerprints);

// Returns every distance between the fingerprints of `fingerprints`, computed
// on up to `threadCount` threads (0: all cores). The result does not depend on
// the thread count.
DistanceTriangle computeDistances(const FingerprintTable& fingerprints, DistanceMeasure measure, int threadCount,
                                  const DistanceRowReporter& reportRow);

}  // namespace velmora
