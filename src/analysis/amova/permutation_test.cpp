// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/amova/permutation_test.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <stop_token>

#include "base/analysis_control.h"
#include "analysis/linalg/compensated_sum.h"
#include "analysis/permutation_p_value.h"
#include "analysis/random_stream.h"
#include "base/worker_group.h"

namespace velmora::amova {

namespace {

// Rows of the triangle walked at a time by a batch: about 32 KiB of distances
// (at least one row), which stay in a core's cache while every permutation of
// the batch uses them; larger bands measured slower, as the sets of the batch
// then push them out.
constexpr std::size_t bandValues = std::size_t{8} << 10;
// Memory for the permuted sets of one batch.
constexpr std::size_t batchBytes = std::size_t{48} << 20;
constexpr int64_t largestBatch = 16;

// Every individual once, in ascending fingerprint order, with its population.
struct Individuals {
  std::vector<int32_t> fingerprint;
  std::vector<int32_t> population;
};

// Returns the individuals of `design` sorted by fingerprint.
Individuals individualsOf(const AmovaDesign& design) {
  if (design.individualCount > std::numeric_limits<int32_t>::max()) {
    throw std::length_error("too many individuals for the permutation tests");
  }
  const std::size_t fingerprintCount = static_cast<std::size_t>(design.fingerprintCount);
  std::vector<int64_t> carriers(fingerprintCount + 1, 0);
  for (const Population& population : design.populations) {
    for (std::size_t i = 0; i < population.fingerprints.size(); ++i) {
      carriers[static_cast<std::size_t>(population.fingerprints[i]) + 1] += population.counts[i];
    }
  }
  for (std::size_t f = 0; f < fingerprintCount; ++f) carriers[f + 1] += carriers[f];
  Individuals individuals;
  individuals.fingerprint.resize(static_cast<std::size_t>(design.individualCount));
  individuals.population.resize(static_cast<std::size_t>(design.individualCount));
  for (std::size_t p = 0; p < design.populations.size(); ++p) {
    const Population& population = design.populations[p];
    for (std::size_t i = 0; i < population.fingerprints.size(); ++i) {
      const auto f = static_cast<std::size_t>(population.fingerprints[i]);
      for (int64_t c = 0; c < population.counts[i]; ++c) {
        const auto at = static_cast<std::size_t>(carriers[f]++);
        individuals.fingerprint[at] = population.fingerprints[i];
        individuals.population[at] = static_cast<int32_t>(p);
      }
    }
  }
  return individuals;
}

// The sets whose sums of squares a permutation needs: the populations and,
// for Phi_ST with regions, the regions. Each has room for its distinct
// fingerprints at a fixed place.
struct SetLayout {
  std::vector<int32_t> start;         // setCount + 1
  std::vector<double> inverseSize;    // 1 / individuals
  std::vector<uint8_t> isRegion;      // which sum it adds to
};

// A set entry that opens a row of the walk: fingerprint `fingerprint` entered
// set `set` at place `entry`.
struct Event {
  int32_t fingerprint;
  int32_t entry;
  int32_t set;
};

// One permutation of individuals after its labels were drawn.
struct PermutedSets {
  std::vector<int32_t> fingerprint;
  std::vector<int32_t> weight;  // individuals with the entry's fingerprint
  std::vector<Event> events;
  std::size_t cursor = 0;
  CompensatedSum withinPopulations;
  CompensatedSum withinRegions;
};

// Returns the rows at which the bands of the walk end.
std::vector<int32_t> bandEnds(int32_t fingerprintCount) {
  std::vector<int32_t> ends;
  int32_t row = 0;
  while (row < fingerprintCount) {
    std::size_t values = static_cast<std::size_t>(row);
    int32_t end = row + 1;
    while (end < fingerprintCount && values + static_cast<std::size_t>(end) <= bandValues) values += static_cast<std::size_t>(end++);
    ends.push_back(end);
    row = end;
  }
  return ends;
}

// Tests that permute individuals (Phi_ST, Phi_SC).
class IndividualPermutations {
 public:
  IndividualPermutations(PermutationTest test, const AmovaDesign& design, const DistanceTriangle& distances,
                         const AmovaCoefficients& coefficients, const SumsOfSquares& observedSums)
      : m_test(test), m_distances(distances), m_coefficients(coefficients), m_observedSums(observedSums),
        m_individuals(individualsOf(design)), m_bandEnds(bandEnds(distances.fingerprintCount())) {
    const AmovaLayout layout = layoutOf(design);
    m_regionOfPopulation = layout.regionOfPopulation;
    m_populationCount = static_cast<int32_t>(design.populations.size());
    m_withRegions = test == PermutationTest::phiST && design.regions.size() > 1;
    const int64_t fingerprints = design.fingerprintCount;
    m_sets.start.push_back(0);
    auto addSet = [&](int64_t size, bool region) {
      m_sets.start.push_back(m_sets.start.back() + static_cast<int32_t>(std::min(size, fingerprints)));
      m_sets.inverseSize.push_back(1.0 / static_cast<double>(size));
      m_sets.isRegion.push_back(region ? 1 : 0);
    };
    for (const Population& population : design.populations) addSet(population.size, false);
    if (m_withRegions) {
      for (const Region& region : design.regions) addSet(region.size, true);
    }
    if (test == PermutationTest::phiSC) {
      // The individuals of each region, in ascending fingerprint order.
      m_regionStart.assign(design.regions.size() + 1, 0);
      for (int32_t p : m_individuals.population) ++m_regionStart[static_cast<std::size_t>(m_regionOfPopulation[static_cast<std::size_t>(p)]) + 1];
      for (std::size_t g = 0; g < design.regions.size(); ++g) m_regionStart[g + 1] += m_regionStart[g];
      std::vector<int32_t> fill(m_regionStart.begin(), m_regionStart.end() - 1);
      m_regionOrder.resize(m_individuals.population.size());
      m_labelsInRegionOrder.resize(m_individuals.population.size());
      for (std::size_t i = 0; i < m_individuals.population.size(); ++i) {
        const int32_t p = m_individuals.population[i];
        const int32_t at = fill[static_cast<std::size_t>(m_regionOfPopulation[static_cast<std::size_t>(p)])]++;
        m_regionOrder[static_cast<std::size_t>(at)] = static_cast<int32_t>(i);
        m_labelsInRegionOrder[static_cast<std::size_t>(at)] = p;
      }
    }
  }

  // Returns how many permutations make up one batch (memory alone decides it).
  int64_t batchSize() const {
    const std::size_t capacity = static_cast<std::size_t>(m_sets.start.back());
    const std::size_t perPermutation = capacity * (sizeof(int32_t) + sizeof(int32_t) + sizeof(Event)) + 64;
    return std::clamp<int64_t>(static_cast<int64_t>(batchBytes / perPermutation), 1, largestBatch);
  }

  // Returns the statistics of permutations first..first+count-1 into `values`;
  // returns false, with `values` unusable, when `stopped` said so between two bands.
  template <class Stopped>
  bool run(uint64_t seed, int64_t first, int64_t count, std::vector<double>& values, const Stopped& stopped) {
    if (static_cast<int64_t>(m_batch.size()) < count) m_batch.resize(static_cast<std::size_t>(count));
    for (int64_t k = 0; k < count; ++k) draw(seed, first + k, m_batch[static_cast<std::size_t>(k)]);
    for (int32_t end : m_bandEnds) {
      // A band is about 32 KiB of distances per permutation of the batch:
      // looking here keeps a stop within milliseconds however large the design.
      if (stopped()) return false;
      for (int64_t k = 0; k < count; ++k) walk(m_batch[static_cast<std::size_t>(k)], end);
    }
    values.resize(static_cast<std::size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
      const PermutedSets& sets = m_batch[static_cast<std::size_t>(k)];
      SumsOfSquares sums = m_observedSums;
      sums.withinPopulations = sets.withinPopulations.value();
      if (m_withRegions) sums.withinRegions = sets.withinRegions.value();
      values[static_cast<std::size_t>(k)] = statisticOf(m_test, amovaTable(m_coefficients, sums));
    }
    return true;
  }

 private:
  // Draws the labels of permutation `index` and gathers its sets.
  void draw(uint64_t seed, int64_t index, PermutedSets& sets) {
    RandomStream random(seed, static_cast<uint64_t>(m_test), static_cast<uint64_t>(index));
    const std::size_t individualCount = m_individuals.population.size();
    m_labels.resize(individualCount);
    if (m_test == PermutationTest::phiSC) {
      m_shuffled = m_labelsInRegionOrder;
      for (std::size_t g = 0; g + 1 < m_regionStart.size(); ++g) {
        shuffle(random, m_shuffled.data() + m_regionStart[g], static_cast<std::size_t>(m_regionStart[g + 1] - m_regionStart[g]));
      }
      for (std::size_t t = 0; t < individualCount; ++t) m_labels[static_cast<std::size_t>(m_regionOrder[t])] = m_shuffled[t];
    } else {
      std::copy(m_individuals.population.begin(), m_individuals.population.end(), m_labels.begin());
      shuffle(random, m_labels.data(), individualCount);
    }

    const std::size_t setCount = m_sets.inverseSize.size();
    const std::size_t capacity = static_cast<std::size_t>(m_sets.start.back());
    sets.fingerprint.resize(capacity);
    sets.weight.resize(capacity);
    sets.events.clear();
    sets.cursor = 0;
    sets.withinPopulations = CompensatedSum();
    sets.withinRegions = CompensatedSum();
    m_length.assign(setCount, 0);
    m_last.assign(setCount, -1);
    auto enter = [&](int32_t set, int32_t f) {
      const auto s = static_cast<std::size_t>(set);
      if (m_last[s] == f) {
        ++sets.weight[static_cast<std::size_t>(m_sets.start[s] + m_length[s] - 1)];
        return;
      }
      const int32_t entry = m_sets.start[s] + m_length[s]++;
      sets.fingerprint[static_cast<std::size_t>(entry)] = f;
      sets.weight[static_cast<std::size_t>(entry)] = 1;
      m_last[s] = f;
      sets.events.push_back({f, entry, set});
    };
    for (std::size_t i = 0; i < individualCount; ++i) {
      const int32_t f = m_individuals.fingerprint[i];
      const int32_t p = m_labels[i];
      enter(p, f);
      if (m_withRegions) enter(m_populationCount + m_regionOfPopulation[static_cast<std::size_t>(p)], f);
    }
  }

  // Adds the pairs whose larger fingerprint lies below row `end` to the sums of `sets`.
  void walk(PermutedSets& sets, int32_t end) const {
    const int32_t* fingerprint = sets.fingerprint.data();
    const int32_t* weight = sets.weight.data();
    while (sets.cursor < sets.events.size() && sets.events[sets.cursor].fingerprint < end) {
      const Event& event = sets.events[sets.cursor++];
      const int32_t first = m_sets.start[static_cast<std::size_t>(event.set)];
      if (event.entry == first) continue;
      const float* row = m_distances.row(event.fingerprint);
      double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
      int32_t i = first;
      for (; i + 4 <= event.entry; i += 4) {
        s0 += static_cast<double>(weight[i]) * row[fingerprint[i]];
        s1 += static_cast<double>(weight[i + 1]) * row[fingerprint[i + 1]];
        s2 += static_cast<double>(weight[i + 2]) * row[fingerprint[i + 2]];
        s3 += static_cast<double>(weight[i + 3]) * row[fingerprint[i + 3]];
      }
      for (; i < event.entry; ++i) s0 += static_cast<double>(weight[i]) * row[fingerprint[i]];
      const double part = static_cast<double>(weight[event.entry]) * ((s0 + s1) + (s2 + s3)) *
                          m_sets.inverseSize[static_cast<std::size_t>(event.set)];
      if (m_sets.isRegion[static_cast<std::size_t>(event.set)]) {
        sets.withinRegions.add(part);
      } else {
        sets.withinPopulations.add(part);
      }
    }
  }

  PermutationTest m_test;
  const DistanceTriangle& m_distances;
  AmovaCoefficients m_coefficients;
  SumsOfSquares m_observedSums;
  Individuals m_individuals;
  std::vector<int32_t> m_bandEnds;
  std::vector<int32_t> m_regionOfPopulation;
  int32_t m_populationCount = 0;
  bool m_withRegions = false;
  SetLayout m_sets;
  std::vector<int32_t> m_regionStart;
  std::vector<int32_t> m_regionOrder;
  std::vector<int32_t> m_labelsInRegionOrder;
  // Scratch of the thread that owns this object.
  std::vector<PermutedSets> m_batch;
  std::vector<int32_t> m_labels;
  std::vector<int32_t> m_shuffled;
  std::vector<int32_t> m_length;
  std::vector<int32_t> m_last;
};

}  // namespace

double statisticOf(PermutationTest test, const AmovaTable& table) noexcept {
  switch (test) {
    case PermutationTest::phiST: return table.phiST;
    case PermutationTest::phiSC: return table.phiSC;
    case PermutationTest::phiCT: return table.phiCT;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

PermutationOutcome runPermutationTest(PermutationTest test, const AmovaDesign& design,
                                      const DistanceTriangle& distances, const std::vector<double>& cross,
                                      const AmovaTable& observedTable, const PermutationSettings& settings) {
  PermutationOutcome outcome;
  outcome.pValue = std::numeric_limits<double>::quiet_NaN();
  const double observed = statisticOf(test, observedTable);
  if (settings.permutations <= 0 || std::isnan(observed)) return outcome;
  if (test != PermutationTest::phiST && design.regions.size() < 2) return outcome;

  const AmovaLayout layout = layoutOf(design);
  const AmovaCoefficients coefficients = amovaCoefficients(layout);
  const SumsOfSquares observedSums = sumsOfSquares(cross, layout);
  const double threshold = tieThreshold(observed);
  const int64_t total = settings.permutations;
  const unsigned threadCount = std::max(1u, settings.threadCount);
  const int64_t kept = std::clamp<int64_t>(settings.keptValues, 0, total);
  std::vector<double> keptValues(static_cast<std::size_t>(kept));

  std::atomic<int64_t> next{0};
  std::atomic<int64_t> done{0};
  std::vector<int64_t> atLeast(threadCount, 0);
  std::mutex mutex;
  std::condition_variable finishedSignal;
  int finished = 0;  // guarded by mutex

  // Permutations are claimed from `next`, so which thread computes one, and
  // how many threads there are, changes nothing. `report` is set on the
  // calling thread when it does all the work itself.
  using Clock = std::chrono::steady_clock;
  constexpr auto progressInterval = std::chrono::milliseconds(50);
  auto worker = [&](int t, const std::stop_token& stop, bool report) {
    Clock::time_point lastReport = Clock::now();
    auto reportNowAndThen = [&] {
      if (!report || !settings.progress || Clock::now() - lastReport < progressInterval) return;
      settings.progress(done.load(), total);
      lastReport = Clock::now();
    };
    // The group's token (a failing worker, the caller's way out) and the caller's.
    auto stopped = [&] { return stop.stop_requested() || settings.stop.stop_requested(); };
    int64_t& counted = atLeast[static_cast<std::size_t>(t)];
    if (test == PermutationTest::phiCT) {
      // Whole populations change regions: the cross sums give each new
      // within-regions sum, and the size coefficients follow the new layout.
      AmovaLayout permuted = layout;
      for (int64_t i; !stopped() && (i = next.fetch_add(64)) < total;) {
        const int64_t end = std::min(total, i + 64);
        for (; i < end; ++i) {
          RandomStream random(settings.seed, static_cast<uint64_t>(test), static_cast<uint64_t>(i));
          permuted.regionOfPopulation = layout.regionOfPopulation;
          shuffle(random, permuted.regionOfPopulation.data(), permuted.regionOfPopulation.size());
          SumsOfSquares sums = observedSums;
          sums.withinRegions = withinRegionsSum(cross, permuted);
          const double value = amovaTable(amovaCoefficients(permuted), sums).phiCT;
          if (value >= threshold) ++counted;
          if (i < kept) keptValues[static_cast<std::size_t>(i)] = value;
          done.fetch_add(1, std::memory_order_relaxed);
        }
        reportNowAndThen();
      }
    } else {
      IndividualPermutations permutations(test, design, distances, coefficients, observedSums);
      // Small runs still spread over every thread asked for; the batches
      // follow that number, not the number of threads that started.
      const int64_t batch = std::clamp<int64_t>((total + threadCount - 1) / threadCount, 1, permutations.batchSize());
      std::vector<double> values;
      for (int64_t i; !stopped() && (i = next.fetch_add(batch)) < total;) {
        const int64_t count = std::min(batch, total - i);
        if (!permutations.run(settings.seed, i, count, values, stopped)) return;
        for (int64_t k = 0; k < count; ++k) {
          const double value = values[static_cast<std::size_t>(k)];
          if (value >= threshold) ++counted;
          if (i + k < kept) keptValues[static_cast<std::size_t>(i + k)] = value;
        }
        done.fetch_add(count, std::memory_order_relaxed);
        reportNowAndThen();
      }
    }
  };

  // The stage is announced even when it ends before the first interval.
  if (settings.progress) settings.progress(0, total);

  // Declared after everything the workers use, so that on the way out, also
  // through an exception of the progress callback, it stops and joins them first.
  WorkerGroup group;
  const int started = group.spawn(static_cast<int>(threadCount), [&](int t, std::stop_token stop) {
    auto markFinished = [&] {
      std::lock_guard<std::mutex> lock(mutex);
      ++finished;
      finishedSignal.notify_all();
    };
    try {
      worker(t, stop, false);
    } catch (...) {
      markFinished();
      throw;  // the group stops the others and hands it to join()
    }
    markFinished();
  });
  if (started == 0) {
    // Not a single thread to be had: the calling thread permutes alone.
    worker(0, group.stopToken(), true);
  } else {
    std::unique_lock<std::mutex> lock(mutex);
    while (finished < started) {
      finishedSignal.wait_for(lock, progressInterval);
      if (settings.progress && finished < started) {
        lock.unlock();
        settings.progress(done.load(), total);
        lock.lock();
      }
    }
  }
  group.join();
  // The counts of a stopped test are those of some permutations only.
  if (settings.stop.stop_requested()) throw AnalysisCancelled();

  outcome.permutations = total;
  for (int64_t count : atLeast) outcome.atLeastObserved += count;
  outcome.pValue = permutationPValue(outcome.atLeastObserved, total);
  outcome.permutedValues = std::move(keptValues);
  return outcome;
}

}  // namespace velmora::amova
