// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/amova/pairwise_phi.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "analysis/amova/amova_analysis.h"
#include "analysis/permutation_p_value.h"
#include "analysis/random_stream.h"

namespace velmora::amova {

namespace {

// About this many look-ups make one task: a few milliseconds, so that a stop
// is seen soon and the progress moves, whatever the size of the pairs.
constexpr double lookUpsPerTask = 4e6;
constexpr int64_t largestTask = 64;  // permutations

// What the permutations of one pair need, made once.
struct PairSetup {
  int64_t sizeA = 0;  // individuals of the smaller population, group A
  int64_t sizeB = 0;
  std::vector<int32_t> fingerprints;  // the pair's distinct fingerprints, ascending
  std::vector<int32_t> individuals;   // each individual's place in `fingerprints`, ascending
  std::vector<double> spread;         // (Δ c) over `fingerprints`
  double total = 0.0;                 // cᵀ Δ c
  AmovaCoefficients coefficients;
  double threshold = 0.0;  // permuted values at least this count
  bool tested = false;
};

// Returns the two-level table of a pair from its sums.
AmovaTable pairTable(const AmovaCoefficients& coefficients, double total, double within) {
  SumsOfSquares sums;
  sums.total = total;
  sums.withinPopulations = within;
  sums.withinRegions = total;
  return amovaTable(coefficients, sums);
}

// Returns the coefficients of two populations of `sizeA` and `sizeB` individuals.
AmovaCoefficients pairCoefficients(int64_t sizeA, int64_t sizeB) {
  AmovaLayout layout;
  layout.populationSizes = {sizeA, sizeB};
  layout.regionOfPopulation = {0, 0};
  layout.regionCount = 1;
  return amovaCoefficients(layout);
}

// Returns Phi_PT of populations p and q (indices) from the design's cross sums.
double observedPhi(const std::vector<double>& cross, std::size_t populationCount, std::size_t p, std::size_t q,
                   int64_t sizeP, int64_t sizeQ) {
  const double cpp = cross[p * populationCount + p];
  const double cqq = cross[q * populationCount + q];
  const double cpq = cross[p * populationCount + q];
  const double total = (cpp + cqq + 2.0 * cpq) / (2.0 * static_cast<double>(sizeP + sizeQ));
  const double within = cpp / (2.0 * static_cast<double>(sizeP)) + cqq / (2.0 * static_cast<double>(sizeQ));
  return pairTable(pairCoefficients(sizeP, sizeQ), total, within).phiST;
}

// Returns the setup of the pair of populations a and b (indices in `design`).
PairSetup setUp(const AmovaDesign& design, const DistanceTriangle& distances, std::size_t a, std::size_t b,
                double observedWalked) {
  PairSetup setup;
  const Population& pa = design.populations[a];
  const Population& pb = design.populations[b];
  const Population& small = pa.size <= pb.size ? pa : pb;
  const Population& large = pa.size <= pb.size ? pb : pa;
  setup.sizeA = small.size;
  setup.sizeB = large.size;
  setup.coefficients = pairCoefficients(setup.sizeA, setup.sizeB);
  if (setup.sizeA + setup.sizeB > std::numeric_limits<int32_t>::max()) {
    throw std::length_error("too many individuals for the permutation tests");
  }
  setup.tested = !std::isnan(observedWalked);
  setup.threshold = tieThreshold(observedWalked);

  // The union of both fingerprint lists, with the pair's counts.
  std::vector<int64_t> counts;
  std::size_t i = 0, j = 0;
  while (i < small.fingerprints.size() || j < large.fingerprints.size()) {
    const int32_t fi = i < small.fingerprints.size() ? small.fingerprints[i] : std::numeric_limits<int32_t>::max();
    const int32_t fj = j < large.fingerprints.size() ? large.fingerprints[j] : std::numeric_limits<int32_t>::max();
    const int32_t f = std::min(fi, fj);
    int64_t count = 0;
    if (fi == f) count += small.counts[i++];
    if (fj == f) count += large.counts[j++];
    setup.fingerprints.push_back(f);
    counts.push_back(count);
  }
  for (std::size_t k = 0; k < counts.size(); ++k) {
    setup.individuals.insert(setup.individuals.end(), static_cast<std::size_t>(counts[k]), static_cast<int32_t>(k));
  }
  const std::size_t local = setup.fingerprints.size();
  setup.spread.assign(local, 0.0);
  for (std::size_t t = 1; t < local; ++t) {
    const float* row = distances.row(setup.fingerprints[t]);
    double own = 0.0;
    for (std::size_t s = 0; s < t; ++s) {
      const double d = row[setup.fingerprints[s]];
      own += static_cast<double>(counts[s]) * d;
      setup.spread[s] += static_cast<double>(counts[t]) * d;
    }
    setup.spread[t] += own;
  }
  for (std::size_t k = 0; k < local; ++k) setup.total += static_cast<double>(counts[k]) * setup.spread[k];
  return setup;
}

// Scratch space of one worker.
struct Scratch {
  std::vector<int32_t> order;    // the pair's individuals, partly shuffled
  std::vector<int32_t> weight;   // group A's count of each of the pair's fingerprints
  std::vector<int32_t> members;  // group A's distinct fingerprints (places), ascending
};

// Returns Phi_PT of permutation `index` of the pair.
double permutedPhi(const PairSetup& setup, const DistanceTriangle& distances, uint64_t seed, uint64_t stream,
                   int64_t index, Scratch& scratch) {
  RandomStream random(seed, stream, static_cast<uint64_t>(index));
  const std::size_t n = setup.individuals.size();
  scratch.order.assign(setup.individuals.begin(), setup.individuals.end());
  scratch.weight.assign(setup.fingerprints.size(), 0);
  scratch.members.clear();
  // The first sizeA places of a partial shuffle form group A.
  const auto sizeA = static_cast<std::size_t>(setup.sizeA);
  partialShuffle(random, scratch.order.data(), n, sizeA);
  for (std::size_t i = 0; i < sizeA; ++i) {
    const int32_t place = scratch.order[i];
    if (scratch.weight[static_cast<std::size_t>(place)]++ == 0) scratch.members.push_back(place);
  }
  std::sort(scratch.members.begin(), scratch.members.end());
  double pairs = 0.0;   // sum over members s < t of w_s w_t d
  double spread = 0.0;  // x_Aᵀ Δ c
  for (std::size_t t = 0; t < scratch.members.size(); ++t) {
    const int32_t place = scratch.members[t];
    const double wt = scratch.weight[static_cast<std::size_t>(place)];
    spread += wt * setup.spread[static_cast<std::size_t>(place)];
    if (t == 0) continue;
    const float* row = distances.row(setup.fingerprints[static_cast<std::size_t>(place)]);
    double sum = 0.0;
    for (std::size_t s = 0; s < t; ++s) {
      const int32_t other = scratch.members[s];
      sum += static_cast<double>(scratch.weight[static_cast<std::size_t>(other)]) *
             row[setup.fingerprints[static_cast<std::size_t>(other)]];
    }
    pairs += wt * sum;
  }
  const double withinA = 2.0 * pairs;                           // x_Aᵀ Δ x_A
  const double withinB = setup.total - 2.0 * spread + withinA;  // x_Bᵀ Δ x_B
  const double within =
      withinA / (2.0 * static_cast<double>(setup.sizeA)) + withinB / (2.0 * static_cast<double>(setup.sizeB));
  return pairTable(setup.coefficients, setup.total / (2.0 * static_cast<double>(n)), within).phiST;
}

}  // namespace

int64_t distinctArrangements(int64_t firstSize, int64_t secondSize, int64_t limit) {
  const int64_t k = std::min(firstSize, secondSize);
  const int64_t n = firstSize + secondSize;
  const bool halved = firstSize == secondSize;
  // C(n - k + i, i) grows with i, so the count may stop once past the limit.
  const auto past = static_cast<unsigned __int128>(limit) * (halved ? 2 : 1) + 1;
  unsigned __int128 count = 1;
  for (int64_t i = 1; i <= k; ++i) {
    count = count * static_cast<unsigned __int128>(n - k + i) / static_cast<unsigned __int128>(i);
    if (count > past) return limit + 1;
  }
  if (halved) count /= 2;
  return count > static_cast<unsigned __int128>(limit) ? limit + 1 : static_cast<int64_t>(count);
}

uint64_t pairStream(int32_t first, int32_t second) noexcept {
  // Population numbers start at 1, so this never meets the tests' own streams 1..3.
  return (static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) | static_cast<uint32_t>(second);
}

PairwiseResult pairwisePhiPT(const AmovaDesign& design, const AnalysisDistances& distances,
                             const PairwiseSettings& settings, const AnalysisControl& control,
                             const std::vector<std::pair<int32_t, int32_t>>& onlyPairs) {
  throwIfCancelled(control);
  PairwiseResult result;
  std::map<int32_t, std::size_t> indexOf;
  for (std::size_t p = 0; p < design.populations.size(); ++p) indexOf[design.populations[p].number] = p;
  for (const auto& [number, index] : indexOf) result.populations.push_back(number);

  std::vector<std::pair<std::size_t, std::size_t>> wanted;  // indices in design.populations
  if (onlyPairs.empty()) {
    for (std::size_t i = 0; i < result.populations.size(); ++i) {
      for (std::size_t j = i + 1; j < result.populations.size(); ++j) {
        wanted.emplace_back(indexOf[result.populations[i]], indexOf[result.populations[j]]);
      }
    }
  } else {
    for (const auto& [first, second] : onlyPairs) {
      if (first >= second || !indexOf.count(first) || !indexOf.count(second)) {
        throw std::invalid_argument("no such pair of populations with individuals: " + std::to_string(first) + ", " +
                                    std::to_string(second));
      }
      wanted.emplace_back(indexOf[first], indexOf[second]);
    }
  }

  const unsigned threads = static_cast<unsigned>(workerCount(control));
  const std::vector<double> walked = walkedCrossSums(design, distances, threads);
  const std::vector<double> whole = wholeCrossSums(design, distances, walked, threads);
  throwIfCancelled(control);
  const std::size_t populationCount = design.populations.size();
  result.pairs.resize(wanted.size());
  std::vector<PairSetup> setups(wanted.size());
  ProgressMeter setupMeter(control, "preparing the pairs", static_cast<int64_t>(wanted.size()));
  runTasks(
      control, static_cast<int64_t>(wanted.size()),
      [&](int64_t k, int) {
        const auto [a, b] = wanted[static_cast<std::size_t>(k)];
        const Population& pa = design.populations[a];
        const Population& pb = design.populations[b];
        PairOutcome& outcome = result.pairs[static_cast<std::size_t>(k)];
        outcome.first = pa.number;
        outcome.second = pb.number;
        outcome.firstSize = pa.size;
        outcome.secondSize = pb.size;
        outcome.phiPT = observedPhi(whole, populationCount, a, b, pa.size, pb.size);
        outcome.test.pValue = std::numeric_limits<double>::quiet_NaN();
        if (settings.permutations > 0) {
          setups[static_cast<std::size_t>(k)] =
              setUp(design, *distances.walked, a, b, observedPhi(walked, populationCount, a, b, pa.size, pb.size));
        }
        setupMeter.add(1);
      },
      &setupMeter);
  if (settings.permutations <= 0) return result;

  // Tasks: every pair's permutations in runs of about the same work.
  std::vector<int64_t> perTask(wanted.size(), settings.permutations);
  std::vector<int64_t> taskBegin(wanted.size() + 1, 0);
  for (std::size_t pair = 0; pair < wanted.size(); ++pair) {
    const PairSetup& setup = setups[pair];
    if (setup.tested) {
      const double cost = 0.5 * static_cast<double>(setup.sizeA) * static_cast<double>(setup.sizeA) +
                          static_cast<double>(setup.individuals.size());
      perTask[pair] = std::clamp<int64_t>(static_cast<int64_t>(lookUpsPerTask / cost), 1, largestTask);
    }
    taskBegin[pair + 1] = taskBegin[pair] + (settings.permutations + perTask[pair] - 1) / perTask[pair];
  }
  const int64_t taskCount = taskBegin.back();
  // Counts are whole numbers, so the order in which tasks add theirs does not matter.
  std::vector<std::atomic<int64_t>> atLeast(wanted.size());
  std::vector<Scratch> scratch(static_cast<std::size_t>(workerCount(control)));
  ProgressMeter meter(control, "pairwise permutations", settings.permutations * static_cast<int64_t>(wanted.size()));
  runTasks(
      control, taskCount,
      [&](int64_t task, int worker) {
        const std::size_t pair = static_cast<std::size_t>(std::upper_bound(taskBegin.begin(), taskBegin.end(), task) -
                                                          taskBegin.begin() - 1);
        const PairSetup& setup = setups[pair];
        const int64_t first = (task - taskBegin[pair]) * perTask[pair];
        const int64_t end = std::min(settings.permutations, first + perTask[pair]);
        if (!setup.tested) {
          meter.add(end - first);
          return;
        }
        const uint64_t stream = pairStream(result.pairs[pair].first, result.pairs[pair].second);
        int64_t count = 0;
        for (int64_t i = first; i < end; ++i) {
          if (permutedPhi(setup, *distances.walked, settings.seed, stream, i,
                          scratch[static_cast<std::size_t>(worker)]) >= setup.threshold) {
            ++count;
          }
        }
        atLeast[pair].fetch_add(count, std::memory_order_relaxed);
        meter.add(end - first);
      },
      &meter);
  meter.report();

  for (std::size_t pair = 0; pair < wanted.size(); ++pair) {
    if (!setups[pair].tested) continue;
    PermutationOutcome& test = result.pairs[pair].test;
    test.permutations = settings.permutations;
    test.atLeastObserved = atLeast[pair].load();
    test.pValue = permutationPValue(test.atLeastObserved, test.permutations);
  }
  return result;
}

}  // namespace velmora::amova
