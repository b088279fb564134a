// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/amova/amova_analysis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stop_token>

#include "base/analysis_control.h"
#include "analysis/linalg/compensated_sum.h"
#include "base/worker_group.h"

namespace velmora::amova {

namespace {

// A quiet NaN spreads through later arithmetic, so a component computed from an undefined mean
// square comes out undefined too, with no further check.
constexpr double undefined = std::numeric_limits<double>::quiet_NaN();

// Returns a / b, or NaN when b is 0 (a quantity without degrees of freedom).
double ratio(double a, double b) noexcept { return b == 0.0 ? undefined : a / b; }

// Returns the populations of each region (0-based indices, ascending).
std::vector<std::vector<int32_t>> populationsByRegion(const AmovaLayout& layout) {
  // Every region gets a list, even one without populations. With regions {0, 1, 0} for three
  // populations the result is {0, 2} and {1}.
  std::vector<std::vector<int32_t>> members(static_cast<std::size_t>(layout.regionCount));
  for (std::size_t p = 0; p < layout.regionOfPopulation.size(); ++p) {
    members[static_cast<std::size_t>(layout.regionOfPopulation[p])].push_back(static_cast<int32_t>(p));
  }
  return members;
}

}  // namespace

AmovaLayout layoutOf(const AmovaDesign& design) {
  AmovaLayout layout;
  layout.regionCount = static_cast<int32_t>(design.regions.size());
  layout.populationSizes.resize(design.populations.size());
  layout.regionOfPopulation.resize(design.populations.size());
  // Each region is a contiguous run of populations, so the per-region ranges are unrolled into one
  // region index per population. The ranges must stay inside the population list; a population
  // outside all of them would keep size 0 and region 0.
  for (std::size_t g = 0; g < design.regions.size(); ++g) {
    const Region& region = design.regions[g];
    for (int32_t p = region.firstPopulation; p < region.firstPopulation + region.populationCount; ++p) {
      layout.regionOfPopulation[static_cast<std::size_t>(p)] = static_cast<int32_t>(g);
      layout.populationSizes[static_cast<std::size_t>(p)] = design.populations[static_cast<std::size_t>(p)].size;
    }
  }
  return layout;
}

AmovaCoefficients amovaCoefficients(const AmovaLayout& layout) {
  AmovaCoefficients c;
  const int64_t populationCount = static_cast<int64_t>(layout.populationSizes.size());
  const int64_t regionCount = layout.regionCount;
  std::vector<double> regionSize(static_cast<std::size_t>(regionCount), 0.0);
  std::vector<double> regionSquares(static_cast<std::size_t>(regionCount), 0.0);  // sum of n_p^2 per region
  double squares = 0.0;                                                           // sum of n_p^2
  for (int64_t p = 0; p < populationCount; ++p) {
    const double size = static_cast<double>(layout.populationSizes[static_cast<std::size_t>(p)]);
    const auto g = static_cast<std::size_t>(layout.regionOfPopulation[static_cast<std::size_t>(p)]);
    regionSize[g] += size;
    regionSquares[g] += size * size;
    squares += size * size;
    c.individualCount += layout.populationSizes[static_cast<std::size_t>(p)];
  }
  const double total = static_cast<double>(c.individualCount);
  c.threeLevel = regionCount > 1;
  c.dfTotal = c.individualCount - 1;
  c.dfWithinPopulations = c.individualCount - populationCount;
  // Worked example: sizes 2 and 2 in one region and 4 in another give total 8, pooled 8/4 + 16/4 =
  // 6, squares 24 and regionSquareSum 32. With one degree of freedom at both levels, n = 8 - 6 =
  // 2, n' = 6 - 24/8 = 3 and n'' = 8 - 32/8 = 4.
  if (c.threeLevel) {
    double pooled = 0.0;        // sum over regions of (sum of n_p^2) / N_g
    double regionSquareSum = 0.0;  // sum of N_g^2
    for (std::size_t g = 0; g < regionSize.size(); ++g) {
      // Every region must hold an individual: 0/0 here would make n and n' NaN.
      pooled += regionSquares[g] / regionSize[g];
      regionSquareSum += regionSize[g] * regionSize[g];
    }
    c.dfAmongRegions = regionCount - 1;
    c.dfAmongPopulations = populationCount - regionCount;
    // When every region has a single population, the degrees of freedom are 0 and n is NaN, which
    // later makes both upper variance components undefined.
    c.n = ratio(total - pooled, static_cast<double>(c.dfAmongPopulations));
    c.nPrime = ratio(pooled - squares / total, static_cast<double>(c.dfAmongRegions));
    c.nDoublePrime = ratio(total - regionSquareSum / total, static_cast<double>(c.dfAmongRegions));
  } else {
    // With one region the populations are the top level, and n', n'' and the region degrees of
    // freedom keep their initial 0. Sizes 2 and 4 give n = 6 - 20/6, about 2.67.
    c.dfAmongPopulations = populationCount - 1;
    c.n = ratio(total - squares / total, static_cast<double>(c.dfAmongPopulations));
  }
  return c;
}

AmovaTable amovaTable(const AmovaCoefficients& c, const SumsOfSquares& sums) {
  AmovaTable table;
  table.threeLevel = c.threeLevel;
  table.withinPopulations.df = c.dfWithinPopulations;
  table.withinPopulations.ssd = sums.withinPopulations;
  table.total.df = c.dfTotal;
  table.total.ssd = sums.total;
  table.amongPopulations.df = c.dfAmongPopulations;
  // At the lowest level the mean square is itself the variance component; the levels above
  // subtract it from their own mean squares.
  const double sigmaC = ratio(sums.withinPopulations, static_cast<double>(c.dfWithinPopulations));
  table.withinPopulations.msd = sigmaC;
  table.withinPopulations.sigma2 = sigmaC;
  table.total.msd = ratio(sums.total, static_cast<double>(c.dfTotal));
  if (c.threeLevel) {
    table.amongRegions.df = c.dfAmongRegions;
    // The sums of squares are nested, so each level is the difference between two poolings, and
    // the three rows add up to the total.
    table.amongRegions.ssd = sums.total - sums.withinRegions;
    table.amongPopulations.ssd = sums.withinRegions - sums.withinPopulations;
    table.amongRegions.msd = ratio(table.amongRegions.ssd, static_cast<double>(c.dfAmongRegions));
    table.amongPopulations.msd = ratio(table.amongPopulations.ssd, static_cast<double>(c.dfAmongPopulations));
    // The components are solved from the bottom up: the mean square among populations stands for
    // sigmaC + n sigmaB, and that among regions for sigmaC + n' sigmaB + n'' sigmaA. So sigmaB
    // must be known before sigmaA. Mean square 8, sigmaC 2 and n = 3 give sigmaB = 2. Negative
    // estimates are kept, not cut to 0.
    const double sigmaB = ratio(table.amongPopulations.msd - sigmaC, c.n);
    const double sigmaA = ratio(table.amongRegions.msd - sigmaC - c.nPrime * sigmaB, c.nDoublePrime);
    const double sigmaT = sigmaA + sigmaB + sigmaC;
    table.amongRegions.sigma2 = sigmaA;
    table.amongPopulations.sigma2 = sigmaB;
    table.total.sigma2 = sigmaT;
    table.phiST = ratio(sigmaA + sigmaB, sigmaT);
    table.phiSC = ratio(sigmaB, sigmaB + sigmaC);
    table.phiCT = ratio(sigmaA, sigmaT);
    table.amongRegions.percent = 100.0 * ratio(sigmaA, sigmaT);
  } else {
    table.amongPopulations.ssd = sums.total - sums.withinPopulations;
    table.amongPopulations.msd = ratio(table.amongPopulations.ssd, static_cast<double>(c.dfAmongPopulations));
    const double sigmaA = ratio(table.amongPopulations.msd - sigmaC, c.n);
    const double sigmaT = sigmaA + sigmaC;
    table.amongPopulations.sigma2 = sigmaA;
    table.total.sigma2 = sigmaT;
    table.phiST = ratio(sigmaA, sigmaT);
    table.phiSC = undefined;
    table.phiCT = undefined;
    table.amongRegions = AmovaRow{0, undefined, undefined, undefined, undefined};
  }
  table.amongPopulations.percent = 100.0 * ratio(table.amongPopulations.sigma2, table.total.sigma2);
  table.withinPopulations.percent = 100.0 * ratio(sigmaC, table.total.sigma2);
  // This is 100 except when the total variance is 0 or NaN; then it is NaN like the other
  // percentages.
  table.total.percent = 100.0 * ratio(table.total.sigma2, table.total.sigma2);
  return table;
}

std::vector<double> crossSums(const AmovaDesign& design, const DistanceTriangle& distances, unsigned threadCount,
                              std::stop_token stop) {
  const std::size_t populationCount = design.populations.size();
  const int32_t fingerprintCount = distances.fingerprintCount();

  // For every fingerprint carried by someone: the populations that carry it.
  std::vector<int32_t> entryCount(static_cast<std::size_t>(fingerprintCount) + 1, 0);
  // Counts are stored one place up, at f + 1, to match the running sum below. An entry is one
  // fingerprint listed by one population.
  for (const Population& population : design.populations) {
    for (int32_t f : population.fingerprints) ++entryCount[static_cast<std::size_t>(f) + 1];
  }
  std::vector<int32_t> carried;  // fingerprints with at least one carrier, ascending
  std::vector<int32_t> start(static_cast<std::size_t>(fingerprintCount) + 1, 0);
  // The entries of fingerprint f occupy start[f] up to, but not including, start[f + 1]. Counts 2,
  // 0, 1 give start 0, 2, 2, 3 and carried {0, 2}.
  for (int32_t f = 0; f < fingerprintCount; ++f) {
    start[static_cast<std::size_t>(f) + 1] = start[static_cast<std::size_t>(f)] + entryCount[static_cast<std::size_t>(f) + 1];
    if (entryCount[static_cast<std::size_t>(f) + 1] > 0) carried.push_back(f);
  }
  std::vector<int32_t> entryPopulation(static_cast<std::size_t>(start.back()));
  std::vector<double> entryWeight(static_cast<std::size_t>(start.back()));
  {
    // A copy serves as the write cursors, because start itself is still needed to find the ranges.
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t p = 0; p < populationCount; ++p) {
      const Population& population = design.populations[p];
      for (std::size_t i = 0; i < population.fingerprints.size(); ++i) {
        const int32_t e = fill[static_cast<std::size_t>(population.fingerprints[i])]++;
        entryPopulation[static_cast<std::size_t>(e)] = static_cast<int32_t>(p);
        entryWeight[static_cast<std::size_t>(e)] = static_cast<double>(population.counts[i]);
      }
    }
  }

  // Rows go in blocks of about equal work, fixed by the data alone so that the
  // sums come out the same whatever the thread count. Each block has its own
  // P x P part; the parts are added in block order.
  const std::size_t cells = populationCount * populationCount;
  // All parts together are held to about 256 MiB, which limits the number of blocks. 1000
  // populations need a million cells per part and get 33 blocks; 100 populations reach the cap of
  // 64. One block remains the minimum, however large the table.
  const std::size_t budgetCells = (std::size_t{256} << 20) / sizeof(double);
  const std::size_t blockCount = std::clamp<std::size_t>(budgetCells / std::max<std::size_t>(cells, 1), 1, 64);
  const std::size_t rowCount = carried.size();
  std::vector<std::size_t> blockBegin(blockCount + 1);
  // Row t is paired with the t rows before it, so the work up to row r grows with r squared, and
  // the square root evens out the blocks. For 100 rows in 4 blocks the bounds are 0, 50, 71, 87,
  // 100.
  for (std::size_t k = 0; k <= blockCount; ++k) {
    blockBegin[k] = static_cast<std::size_t>(std::llround(static_cast<double>(rowCount) *
                                                          std::sqrt(static_cast<double>(k) / static_cast<double>(blockCount))));
  }
  blockBegin[blockCount] = rowCount;
  std::vector<std::vector<double>> parts(blockCount);
  std::atomic<std::size_t> nextBlock{0};
  auto work = [&](int, std::stop_token groupStop) {
    std::vector<double> rowSums(populationCount);
    // The atomic counter hands each block to exactly one thread, so the write to parts[k] needs no
    // lock.
    for (std::size_t k; !groupStop.stop_requested() && (k = nextBlock.fetch_add(1)) < blockCount;) {
      std::vector<double> part(cells, 0.0);
      for (std::size_t t = blockBegin[k]; t < blockBegin[k + 1]; ++t) {
        // A block can hold a sixty-fourth of a 2 GiB triangle: asked to stop, a row is soon enough.
        if (stop.stop_requested()) return;
        const int32_t b = carried[t];
        const float* row = distances.row(b);
        std::fill(rowSums.begin(), rowSums.end(), 0.0);
        // As carried is ascending, a < b holds and each unordered pair is visited once, within row
        // b of the triangle. Pairs of the same fingerprint are left out and so count as distance
        // 0.
        for (std::size_t s = 0; s < t; ++s) {
          const int32_t a = carried[s];
          const double d = row[a];
          for (int32_t e = start[static_cast<std::size_t>(a)]; e < start[static_cast<std::size_t>(a) + 1]; ++e) {
            rowSums[static_cast<std::size_t>(entryPopulation[static_cast<std::size_t>(e)])] +=
                entryWeight[static_cast<std::size_t>(e)] * d;
          }
        }
        // rowSums[p] now holds the distances from b to the carriers in population p, weighted by
        // their counts. Multiplying by the count of b in q completes the term for the pair of
        // populations.
        for (int32_t e = start[static_cast<std::size_t>(b)]; e < start[static_cast<std::size_t>(b) + 1]; ++e) {
          const std::size_t q = static_cast<std::size_t>(entryPopulation[static_cast<std::size_t>(e)]);
          const double weight = entryWeight[static_cast<std::size_t>(e)];
          // Kept transposed, for contiguous writes; C = U + U^T does not mind.
          double* column = part.data() + q * populationCount;
          for (std::size_t p = 0; p < populationCount; ++p) column[p] += rowSums[p] * weight;
        }
      }
      parts[k] = std::move(part);
    }
  };
  runInParallel(static_cast<int>(std::clamp<std::size_t>(threadCount, 1, blockCount)), work);
  // This must come before the parts are added: a stopped worker leaves its part empty, and reading
  // cells from it would be out of bounds.
  if (stop.stop_requested()) throw AnalysisCancelled();

  // C = U + U^T, U being the sum of the parts.
  std::vector<double> cross(cells, 0.0);
  for (std::size_t cell = 0; cell < cells; ++cell) {
    CompensatedSum sum;
    for (const std::vector<double>& part : parts) sum.add(part[cell]);
    cross[cell] = sum.value();
  }
  // Starting q at p reads both halves before either is overwritten. The diagonal doubles, as C
  // counts ordered pairs: two individuals of one population at distance 3 give U = 3, C = 6 and a
  // sum of squares of 6 / (2 * 2) = 1.5.
  for (std::size_t p = 0; p < populationCount; ++p) {
    for (std::size_t q = p; q < populationCount; ++q) {
      const double value = cross[p * populationCount + q] + cross[q * populationCount + p];
      cross[p * populationCount + q] = value;
      cross[q * populationCount + p] = value;
    }
  }
  return cross;
}

double withinRegionsSum(const std::vector<double>& cross, const AmovaLayout& layout) {
  const std::size_t populationCount = layout.populationSizes.size();
  CompensatedSum within;
  for (const std::vector<int32_t>& members : populationsByRegion(layout)) {
    CompensatedSum region;
    int64_t size = 0;
    for (int32_t p : members) {
      size += layout.populationSizes[static_cast<std::size_t>(p)];
      // Both orders of p and q are added, as well as p with itself, which is why the divisor is
      // twice the region's size.
      for (int32_t q : members) region.add(cross[static_cast<std::size_t>(p) * populationCount + static_cast<std::size_t>(q)]);
    }
    // An empty region adds nothing; without the test its 0/0 would turn the whole sum into NaN.
    if (size > 0) within.add(region.value() / (2.0 * static_cast<double>(size)));
  }
  return within.value();
}

SumsOfSquares sumsOfSquares(const std::vector<double>& cross, const AmovaLayout& layout) {
  const std::size_t populationCount = layout.populationSizes.size();
  SumsOfSquares sums;
  CompensatedSum all;
  CompensatedSum within;
  int64_t individuals = 0;
  for (std::size_t p = 0; p < populationCount; ++p) {
    individuals += layout.populationSizes[p];
    // Each population must hold at least one individual, as a size of 0 would divide by zero here.
    within.add(cross[p * populationCount + p] / (2.0 * static_cast<double>(layout.populationSizes[p])));
    for (std::size_t q = 0; q < populationCount; ++q) all.add(cross[p * populationCount + q]);
  }
  sums.total = all.value() / (2.0 * static_cast<double>(individuals));
  sums.withinPopulations = within.value();
  // Only this sum depends on how populations are grouped; the other two stay the same for any
  // assignment to regions.
  sums.withinRegions = withinRegionsSum(cross, layout);
  return sums;
}

}  // namespace velmora::amova
