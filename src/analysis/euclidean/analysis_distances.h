// SPDX-License-Identifier: GPL-3.0-or-later
// The distances an analysis works on: the float triangle of the distance
// file, or corrected distances kept as a rounded triangle plus what rounding
// left over (see distance_correction.h).
//
// Sums of squares are linear in the distances, so their cross sums are those
// of the two triangles added; permutation tests walk the rounded triangle
// alone and compare with the observed statistic of that same triangle, so that
// a permutation giving the observed arrangement ties with it exactly.
#pragma once

#include <stop_token>
#include <vector>

#include "runfiles/run_file_readers.h"
#include "runfiles/distance_triangle.h"

namespace velmora::amova {

struct AnalysisDistances {
  const DistanceTriangle* walked = nullptr;     // never null
  const DistanceTriangle* remainder = nullptr;  // null for the distances as read
};

// Returns the cross sums (see crossSums()) of the walked triangle alone.
// Both throw AnalysisCancelled when stopped through `stop`.
std::vector<double> walkedCrossSums(const AmovaDesign& design, const AnalysisDistances& distances,
                                    unsigned threadCount, std::stop_token stop = {});

// Returns the cross sums of the distances whole: `walked` (those of the walked
// triangle) plus those of the remainder.
std::vector<double> wholeCrossSums(const AmovaDesign& design, const AnalysisDistances& distances,
                                   const std::vector<double>& walked, unsigned threadCount,
                                   std::stop_token stop = {});

}  // namespace velmora::amova
