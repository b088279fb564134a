// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/great_circle.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

namespace velmora::mantel {

namespace {

// Computes the distance between two places, or between all pairs of a list. For a list, angles and
// cosines are prepared once per place, then each task fills one row of the table with the pairs of
// place i and the later places j. Tasks write to separate rows and share only the meter and
// firstZero, so a pair 0 km apart is reported after they have ended.
constexpr double radiansPerDegree = std::numbers::pi / 180.0;

// Takes radians, and the cosines ready made, so that a table of n places needs n of them and not
// two per pair.
double haversine(double latitudeA, double cosLatitudeA, double longitudeA, double latitudeB, double cosLatitudeB,
                 double longitudeB) noexcept {
  const double halfLatitude = std::sin((latitudeB - latitudeA) / 2.0);
  const double halfLongitude = std::sin((longitudeB - longitudeA) / 2.0);
  // Rounding may lift h above 1 for antipodal places, and sqrt(1 - h) would then be NaN.
  const double h = std::min(1.0, halfLatitude * halfLatitude + cosLatitudeA * cosLatitudeB * halfLongitude * halfLongitude);
  // Two places on the equator 90 degrees apart have h = 0.5, so atan2 gives pi/4 and the distance
  // is about 10007.56 km.
  return 2.0 * earthRadiusKm * std::atan2(std::sqrt(h), std::sqrt(1.0 - h));
}

}  // namespace

double greatCircleKm(const Point& a, const Point& b) noexcept {
  const double latitudeA = a.first * radiansPerDegree;
  const double latitudeB = b.first * radiansPerDegree;
  return haversine(latitudeA, std::cos(latitudeA), a.second * radiansPerDegree, latitudeB, std::cos(latitudeB),
                   b.second * radiansPerDegree);
}

double planarDistance(const Point& a, const Point& b) noexcept {
  return std::hypot(a.first - b.first, a.second - b.second);
}

PairMatrix geographicDistances(const std::vector<Point>& points, Geography geography, const MantelItems& items,
                               const AnalysisControl& control) {
  const std::size_t n = points.size();
  PairMatrix distances(n);
  std::vector<double> latitude(n), cosLatitude(n), longitude(n);
  for (std::size_t k = 0; k < n; ++k) {
    latitude[k] = points[k].first * radiansPerDegree;
    cosLatitude[k] = std::cos(latitude[k]);
    longitude[k] = points[k].second * radiansPerDegree;
  }
  // The first pair in the table's order that is 0 km apart, for the message.
  std::atomic<std::size_t> firstZero{std::numeric_limits<std::size_t>::max()};
  ProgressMeter meter(control, "geographic distances", static_cast<int64_t>(n));
  runTasks(
      control, static_cast<int64_t>(n),
      [&](int64_t task, int) {
        const auto i = static_cast<std::size_t>(task);
        double* row = distances.values().data() + distances.rowOffset(i);
        // The last task has no later place and writes nothing, but still counts on the meter.
        for (std::size_t j = i + 1; j < n; ++j) {
          double d = geography == Geography::planar
                         ? planarDistance(points[i], points[j])
                         : haversine(latitude[i], cosLatitude[i], longitude[i], latitude[j], cosLatitude[j],
                                     longitude[j]);
          if (geography == Geography::logKm) {
            if (d <= 0.0) {
              const std::size_t place = distances.rowOffset(i) + (j - i - 1);
              std::size_t seen = firstZero.load();
              // Keeps the smallest place seen by any thread. A failed exchange reloads `seen`, and
              // the loop ends once an earlier pair is recorded, so the message names the same pair
              // whatever the thread order.
              while (place < seen && !firstZero.compare_exchange_weak(seen, place)) {
              }
            }
            // For 0 km this stores minus infinity, which no caller sees because the table is
            // dropped by the throw below.
            d = std::log(d);
          }
          row[j - i - 1] = d;
        }
        meter.add(1);
      },
      &meter);
  if (const std::size_t zero = firstZero.load(); zero != std::numeric_limits<std::size_t>::max()) {
    const auto [i, j] = distances.pairAt(zero);
    throw AnalysisRefused(describePair(items, i, j) +
                          " are 0 km apart, and ln(0) is undefined; use --geographic km for distances that may be 0");
  }
  return distances;
}

const char* geographyDescription(Geography geography) {
  switch (geography) {
    case Geography::km: return "great-circle km (haversine, sphere of radius 6371.0088 km)";
    case Geography::logKm: return "ln(km), great-circle (haversine, radius 6371.0088 km)";
    case Geography::planar: return "Euclidean distance of the x, y coordinates";
  }
  return "";
}

}  // namespace velmora::mantel
