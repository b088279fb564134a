// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/mantel_test.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>

#include "analysis/mantel/correlation.h"
#include "analysis/random_stream.h"

namespace velmora::mantel {

namespace {

constexpr double tieTolerance = 1e-10;
constexpr std::size_t batch = 8;           // permutations that share a row of the others
constexpr double productsPerTask = 1.6e7;  // a few milliseconds of work, so a stop is seen soon
constexpr int64_t largestTask = 4096;      // permutations
constexpr std::size_t rowsBetweenStopChecks = 64;

// The other matrices of the test, centred, as the sums read them.
struct Others {
  const PairMatrix* second = nullptr;
  double secondMean = 0.0;
  const PairMatrix* control = nullptr;  // null: a simple test
  double controlMean = 0.0;
};

// One worker's permutations and rows; Index holds an item's place.
template <class Index>
struct Scratch {
  std::vector<Index> forward[batch];  // π: row i of the others meets row π(i) of the first
  std::vector<Index> inverse[batch];  // π⁻¹
  std::vector<double> secondRow;      // row i of the second, centred, 0 at places <= i
  std::vector<double> controlRow;
};

// Draws permutation `index` into slot `slot` of `scratch`.
template <class Index>
void drawPermutation(uint64_t seed, int64_t index, std::size_t n, std::size_t slot, Scratch<Index>& scratch) {
  std::vector<Index>& forward = scratch.forward[slot];
  forward.resize(n);
  std::iota(forward.begin(), forward.end(), Index(0));
  amova::RandomStream random(seed, mantelStream, static_cast<uint64_t>(index));
  for (std::size_t i = n - 1; i > 0; --i) {
    std::swap(forward[i], forward[random.below(static_cast<uint32_t>(i + 1))]);
  }
  std::vector<Index>& inverse = scratch.inverse[slot];
  inverse.resize(n);
  for (std::size_t i = 0; i < n; ++i) inverse[forward[i]] = static_cast<Index>(i);
}

// Returns the sum over b of row[b] * other[inverse[b]], in a fixed order.
template <class Value, class Index>
double scatteredProduct(const Value* row, const double* other, const Index* inverse, std::size_t n) noexcept {
  double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
  std::size_t b = 0;
  for (; b + 4 <= n; b += 4) {
    a0 += static_cast<double>(row[b]) * other[inverse[b]];
    a1 += static_cast<double>(row[b + 1]) * other[inverse[b + 1]];
    a2 += static_cast<double>(row[b + 2]) * other[inverse[b + 2]];
    a3 += static_cast<double>(row[b + 3]) * other[inverse[b + 3]];
  }
  for (; b < n; ++b) a0 += static_cast<double>(row[b]) * other[inverse[b]];
  return (a0 + a1) + (a2 + a3);
}

// Adds, for the `count` permutations in `scratch`, the sums of the permuted
// first matrix times the second (and the control) over all pairs.
template <class Value, class Index>
void permutedSums(const std::vector<Value>& square, std::size_t n, const Others& others, std::size_t count,
                  Scratch<Index>& scratch, double* second, double* control, const std::stop_token& stop) {
  scratch.secondRow.assign(n, 0.0);
  if (others.control) scratch.controlRow.assign(n, 0.0);
  for (std::size_t k = 0; k < count; ++k) {
    second[k] = 0.0;
    control[k] = 0.0;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (i % rowsBetweenStopChecks == 0 && stop.stop_requested()) throw AnalysisCancelled();
    // Pair (i, j) counts once, for j > i: the places up to i hold 0.
    scratch.secondRow[i] = 0.0;
    const double* secondValues = others.second->values().data() + others.second->rowOffset(i);
    for (std::size_t j = i + 1; j < n; ++j) scratch.secondRow[j] = secondValues[j - i - 1] - others.secondMean;
    if (others.control) {
      scratch.controlRow[i] = 0.0;
      const double* controlValues = others.control->values().data() + others.control->rowOffset(i);
      for (std::size_t j = i + 1; j < n; ++j) scratch.controlRow[j] = controlValues[j - i - 1] - others.controlMean;
    }
    for (std::size_t k = 0; k < count; ++k) {
      const Value* row = square.data() + static_cast<std::size_t>(scratch.forward[k][i]) * n;
      const Index* inverse = scratch.inverse[k].data();
      second[k] += scatteredProduct(row, scratch.secondRow.data(), inverse, n);
      if (others.control) control[k] += scatteredProduct(row, scratch.controlRow.data(), inverse, n);
    }
  }
}

// The first matrix whole, in the narrowest type that holds its values.
template <class Value>
std::vector<Value> squareOf(const PairMatrix& pairs, const AnalysisControl& control) {
  const std::size_t n = pairs.itemCount();
  std::vector<Value> square(n * n);
  runTasks(control, static_cast<int64_t>(n), [&](int64_t task, int) {
    const auto i = static_cast<std::size_t>(task);
    Value* row = square.data() + i * n;
    for (std::size_t j = 0; j < n; ++j) row[j] = i == j ? Value(0) : static_cast<Value>(pairs.at(i, j));
  });
  return square;
}

enum class ValueType { whole8, whole16, float32, whole32, float64 };

// Returns the narrowest type that holds every value exactly: the fewer bytes
// a permutation reads, the sooner it is done.
ValueType narrowestType(const std::vector<double>& values) noexcept {
  const auto wholeUpTo = [&](double largest) {
    return std::all_of(values.begin(), values.end(),
                       [&](double v) { return v >= 0.0 && v <= largest && std::floor(v) == v; });
  };
  if (wholeUpTo(255.0)) return ValueType::whole8;
  if (wholeUpTo(65535.0)) return ValueType::whole16;
  if (std::all_of(values.begin(), values.end(),
                  [](double v) { return static_cast<double>(static_cast<float>(v)) == v; })) {
    return ValueType::float32;
  }
  if (wholeUpTo(4294967295.0)) return ValueType::whole32;
  return ValueType::float64;
}

// The statistic of the sums of one permutation.
struct Statistic {
  double firstScale = 0.0;    // sqrt(SS first * SS second)
  double controlScale = 0.0;  // sqrt(SS first * SS control)
  double secondControl = 0.0;  // r of the second and the control
  bool partial = false;

  double operator()(double second, double control) const noexcept {
    const double r = second / firstScale;
    return partial ? partialCorrelation(r, control / controlScale, secondControl) : r;
  }
};

template <class Value, class Index>
MantelTestOutcome runTest(const PairMatrix& first, const Others& others, const Statistic& statistic,
                          const MantelTestSettings& settings, const AnalysisControl& control) {
  MantelTestOutcome outcome;
  const std::size_t n = first.itemCount();
  const std::vector<Value> square = squareOf<Value>(first, control);
  throwIfCancelled(control);

  std::vector<Scratch<Index>> scratch(static_cast<std::size_t>(workerCount(control)));
  {
    // The observed arrangement through the very sums the permutations use.
    Scratch<Index>& identity = scratch.front();
    identity.forward[0].resize(n);
    std::iota(identity.forward[0].begin(), identity.forward[0].end(), Index(0));
    identity.inverse[0] = identity.forward[0];
    double second = 0.0, controlSum = 0.0;
    permutedSums(square, n, others, 1, identity, &second, &controlSum, control.stop);
    outcome.statistic = statistic(second, controlSum);
  }
  if (settings.permutations <= 0 || std::isnan(outcome.statistic)) return outcome;

  const double threshold = outcome.statistic - tieTolerance * std::max(1.0, std::fabs(outcome.statistic));
  const int64_t kept = std::clamp<int64_t>(settings.keptValues, 0, settings.permutations);
  outcome.permutedValues.assign(static_cast<std::size_t>(kept), 0.0);
  const double products = std::max(1.0, static_cast<double>(n) * static_cast<double>(n));
  const int64_t perTask = std::clamp<int64_t>(static_cast<int64_t>(productsPerTask / products) / batch * batch,
                                              static_cast<int64_t>(batch), largestTask);
  const int64_t taskCount = (settings.permutations + perTask - 1) / perTask;
  std::atomic<int64_t> atLeast{0};
  ProgressMeter meter(control, "Mantel permutations", settings.permutations);
  runTasks(
      control, taskCount,
      [&](int64_t task, int worker) {
        Scratch<Index>& own = scratch[static_cast<std::size_t>(worker)];
        const int64_t end = std::min(settings.permutations, (task + 1) * perTask);
        int64_t count = 0;
        for (int64_t begin = task * perTask; begin < end; begin += static_cast<int64_t>(batch)) {
          const auto size = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(batch), end - begin));
          for (std::size_t k = 0; k < size; ++k) drawPermutation(settings.seed, begin + static_cast<int64_t>(k), n, k, own);
          double second[batch], controlSums[batch];
          permutedSums(square, n, others, size, own, second, controlSums, control.stop);
          for (std::size_t k = 0; k < size; ++k) {
            const double value = statistic(second[k], controlSums[k]);
            if (value >= threshold) ++count;
            const int64_t index = begin + static_cast<int64_t>(k);
            if (index < kept) outcome.permutedValues[static_cast<std::size_t>(index)] = value;
          }
          meter.add(static_cast<int64_t>(size));
        }
        atLeast.fetch_add(count, std::memory_order_relaxed);
      },
      &meter);
  meter.report();
  outcome.permutations = settings.permutations;
  outcome.atLeastObserved = atLeast.load();
  outcome.pValue =
      static_cast<double>(1 + outcome.atLeastObserved) / static_cast<double>(1 + outcome.permutations);
  return outcome;
}

template <class Value>
MantelTestOutcome runWithIndex(const PairMatrix& first, const Others& others, const Statistic& statistic,
                               const MantelTestSettings& settings, const AnalysisControl& control) {
  // 16-bit places keep the permutations' share of the cache small.
  if (first.itemCount() <= 65535) return runTest<Value, uint16_t>(first, others, statistic, settings, control);
  return runTest<Value, uint32_t>(first, others, statistic, settings, control);
}

MantelTestOutcome runWithValues(const PairMatrix& first, const Others& others, const Statistic& statistic,
                                const MantelTestSettings& settings, const AnalysisControl& control) {
  switch (narrowestType(first.values())) {
    case ValueType::whole8: return runWithIndex<uint8_t>(first, others, statistic, settings, control);
    case ValueType::whole16: return runWithIndex<uint16_t>(first, others, statistic, settings, control);
    case ValueType::float32: return runWithIndex<float>(first, others, statistic, settings, control);
    case ValueType::whole32: return runWithIndex<uint32_t>(first, others, statistic, settings, control);
    case ValueType::float64: break;
  }
  return runWithIndex<double>(first, others, statistic, settings, control);
}

}  // namespace


MantelTestOutcome mantelPermutationTest(const PairMatrix& first, const PairMatrix& second, const PairMatrix* control,
                                        const MantelTestSettings& settings, const AnalysisControl& analysisControl) {
  throwIfCancelled(analysisControl);
  MantelTestOutcome outcome;
  if (first.pairCount() == 0 || isConstant(first.values()) || isConstant(second.values()) ||
      (control && isConstant(control->values()))) {
    return outcome;
  }
  const Spread firstSpread = spreadOf(first.values());
  const Spread secondSpread = spreadOf(second.values());
  Others others;
  others.second = &second;
  others.secondMean = secondSpread.mean;
  Statistic statistic;
  statistic.firstScale = std::sqrt(firstSpread.sumOfSquares * secondSpread.sumOfSquares);
  if (control) {
    const Spread controlSpread = spreadOf(control->values());
    others.control = control;
    others.controlMean = controlSpread.mean;
    statistic.partial = true;
    statistic.controlScale = std::sqrt(firstSpread.sumOfSquares * controlSpread.sumOfSquares);
    statistic.secondControl = pearsonCorrelation(second.values(), control->values());
  }
  return runWithValues(first, others, statistic, settings, analysisControl);
}

}  // namespace velmora::mantel
