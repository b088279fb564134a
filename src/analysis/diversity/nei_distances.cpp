// SPDX-License-Identifier: GPL-3.0-or-later
// Nei's distances between groups.
#include "analysis/diversity/nei_distances.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::diversity {

namespace {

// Measures how far apart two groups are by summing products of their allele frequencies over the
// loci scored in both, then taking the logarithm of a normalized ratio. neiDistances lists the
// pairs first and lets the workers fill them in through neiDistance, each pair in its own slot, so
// the order of the result does not depend on the threads.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr int64_t pairsPerTask = 64;

// Returns -ln(shared / sqrt(own)), infinite when nothing is shared.
double distanceOf(double shared, double own) {
  if (shared <= 0) return infinity;
  return -std::log(shared / std::sqrt(own));
}

}  // namespace

NeiDistance neiDistance(const BandCounts& counts, std::size_t first, std::size_t second, Ploidy ploidy) {
  NeiDistance d;
  d.first = first;
  d.second = second;
  // The means share their number of loci, so the sums give the same ratios.
  double jx = 0, jy = 0, jxy = 0, unbiasedX = 0, unbiasedY = 0;
  bool single = false;
  const double copies = ploidy == Ploidy::diploid ? 2.0 : 1.0;
  for (int32_t l = 0; l < counts.locusCount; ++l) {
    const int32_t nx = counts.scoredAt(first, l);
    const int32_t ny = counts.scoredAt(second, l);
    if (nx == 0 || ny == 0) continue;
    ++d.commonLoci;
    const AlleleFrequencies x = alleleFrequencies(counts.presentAt(first, l), nx, ploidy);
    const AlleleFrequencies y = alleleFrequencies(counts.presentAt(second, l), ny, ploidy);
    const double ownX = x.p * x.p + x.q * x.q;
    const double ownY = y.p * y.p + y.q * y.q;
    jx += ownX;
    jy += ownY;
    jxy += x.p * y.p + x.q * y.q;
    const double cx = copies * nx;
    const double cy = copies * ny;
    // Happens for a haploid group with one individual scored, where the correction would divide by
    // zero. The unbiased sums then stay incomplete, which is harmless because the flag is checked
    // before they are used.
    if (cx == 1 || cy == 1) {
      single = true;
      continue;
    }
    // For 10 diploids with p = 0.5, the plain identity 0.5 becomes (20 * 0.5 - 1) / 19, about
    // 0.474.
    unbiasedX += (cx * ownX - 1.0) / (cx - 1.0);
    unbiasedY += (cy * ownY - 1.0) / (cy - 1.0);
  }
  if (d.commonLoci == 0) {
    d.identity = d.distance1972 = d.distance1978 = notANumber;
    d.gap1978 = DistanceGap::noCommonLocus;
    return d;
  }
  d.identity = jxy / std::sqrt(jx * jy);
  d.distance1972 = distanceOf(jxy, jx * jy);
  if (single) {
    d.distance1978 = notANumber;
    d.gap1978 = DistanceGap::singleIndividual;
  } else if (unbiasedX <= 0 || unbiasedY <= 0) {
    // Two haploids, one with the band and one without, give a term of 0; if every shared locus is
    // like that, the logarithm has no usable denominator.
    d.distance1978 = notANumber;
    d.gap1978 = DistanceGap::notPositive;
  } else {
    // Can be negative, as the correction lowers the denominator but not jxy.
    d.distance1978 = distanceOf(jxy, unbiasedX * unbiasedY);
  }
  return d;
}

std::vector<NeiDistance> neiDistances(const BandCounts& counts, Ploidy ploidy, const AnalysisControl& control) {
  std::vector<std::size_t> withIndividuals;
  for (std::size_t g = 0; g < counts.groupCount(); ++g) {
    if (counts.hasIndividuals(g)) withIndividuals.push_back(g);
  }
  std::vector<NeiDistance> pairs;
  for (std::size_t i = 0; i < withIndividuals.size(); ++i) {
    for (std::size_t j = i + 1; j < withIndividuals.size(); ++j) {
      NeiDistance pair;
      pair.first = withIndividuals[i];
      pair.second = withIndividuals[j];
      pairs.push_back(pair);
    }
  }
  const auto pairCount = static_cast<int64_t>(pairs.size());
  ProgressMeter meter(control, "Nei's distances", pairCount);
  runTasks(
      control, (pairCount + pairsPerTask - 1) / pairsPerTask,
      [&](int64_t task, int) {
        // The last task may be short: 4950 pairs make 78 tasks, the last with 22.
        const int64_t end = std::min(pairCount, (task + 1) * pairsPerTask);
        for (int64_t k = task * pairsPerTask; k < end; ++k) {
          NeiDistance& pair = pairs[static_cast<std::size_t>(k)];
          pair = neiDistance(counts, pair.first, pair.second, ploidy);
        }
        meter.add(end - task * pairsPerTask);
      },
      &meter);
  return pairs;
}

}  // namespace velmora::diversity
