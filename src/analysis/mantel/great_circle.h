// SPDX-License-Identifier: GPL-3.0-or-later
// The geographic distances of a Mantel test: great-circle kilometres by the
// haversine formula on a sphere of the mean Earth radius (6371.0088 km, the
// IUGG's R1), their natural logarithm, or Euclidean distances in the plane
// of the coordinates' own unit.
//
// The haversine form, 2R atan2(sqrt(h), sqrt(1 - h)) with
// h = sin²(Δφ/2) + cos φ1 cos φ2 sin²(Δλ/2), keeps places a few metres
// apart to the millimetre; antipodal ones lose a fraction of a metre.
#pragma once

#include <vector>

#include "analysis/mantel/mantel_items.h"
#include "analysis/mantel/pair_matrix.h"
#include "base/analysis_control.h"

namespace velmora::mantel {

enum class Geography { km, logKm, planar };

inline constexpr double earthRadiusKm = 6371.0088;

// A place: latitude and longitude in decimal degrees, or x and y in the plane.
struct Point {
  double first = 0.0;
  double second = 0.0;
};

// Returns the great-circle distance in km between two places given in degrees.
double greatCircleKm(const Point& a, const Point& b) noexcept;

// Returns the Euclidean distance between two points of the plane.
double planarDistance(const Point& a, const Point& b) noexcept;

// Returns the distances under `geography` between the places of `items`
// (points[k] is that of item k). Throws AnalysisRefused naming the first
// pair 0 km apart under logKm, AnalysisCancelled.
PairMatrix geographicDistances(const std::vector<Point>& points, Geography geography, const MantelItems& items,
                               const AnalysisControl& control);

// Returns how the text names the distances: "great-circle km (haversine, ...)", ...
const char* geographyDescription(Geography geography);

}  // namespace velmora::mantel
