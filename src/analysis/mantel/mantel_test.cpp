// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/mantel_test.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <unordered_set>

#include "analysis/mantel/correlation.h"
#include "analysis/permutation_p_value.h"
#include "analysis/random_stream.h"

namespace velmora::mantel {

namespace {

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
  // The columns b of the first matrix still to meet at row i, those with
  // π⁻¹(b) > i, ascending; a row drops one.
  std::vector<Index> columns[batch];
  std::size_t columnCount[batch] = {};
  std::vector<double> secondRow;  // row i of the second, centred, at places > i
  std::vector<double> controlRow;
};

// Draws permutation `index` into slot `slot` of `scratch`.
template <class Index>
void drawPermutation(uint64_t seed, int64_t index, std::size_t n, std::size_t slot, Scratch<Index>& scratch) {
  std::vector<Index>& forward = scratch.forward[slot];
  forward.resize(n);
  std::iota(forward.begin(), forward.end(), Index(0));
  amova::RandomStream random(seed, mantelStream, static_cast<uint64_t>(index));
  amova::shuffle(random, forward.data(), n);
  std::vector<Index>& inverse = scratch.inverse[slot];
  inverse.resize(n);
  for (std::size_t i = 0; i < n; ++i) inverse[forward[i]] = static_cast<Index>(i);
}

// The first matrix whole, n x n: each cell its value (Coded false) or its
// place in the table of the matrix's distinct values (Coded true).
template <class Cell, bool Coded>
struct FirstMatrix {
  std::vector<Cell> square;
  std::vector<double> table;  // ascending

  double valueOf(const double* values, Cell cell) const noexcept {
    if constexpr (Coded) {
      return values[cell];
    } else {
      return static_cast<double>(cell);
    }
  }
};

// Returns the sum over the columns b of the value of row[b] times
// other[inverse[b]], in a fixed order.
template <class Cell, bool Coded, class Index>
double scatteredProduct(const FirstMatrix<Cell, Coded>& first, const Cell* row, const double* other,
                        const Index* inverse, const Index* columns, std::size_t count) noexcept {
  const double* table = first.table.data();
  double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
  std::size_t q = 0;
  for (; q + 4 <= count; q += 4) {
    const Index b0 = columns[q], b1 = columns[q + 1], b2 = columns[q + 2], b3 = columns[q + 3];
    a0 += first.valueOf(table, row[b0]) * other[inverse[b0]];
    a1 += first.valueOf(table, row[b1]) * other[inverse[b1]];
    a2 += first.valueOf(table, row[b2]) * other[inverse[b2]];
    a3 += first.valueOf(table, row[b3]) * other[inverse[b3]];
  }
  for (; q < count; ++q) a0 += first.valueOf(table, row[columns[q]]) * other[inverse[columns[q]]];
  return (a0 + a1) + (a2 + a3);
}

// Adds, for the `count` permutations in `scratch`, the sums of the permuted
// first matrix times the second (and the control) over all pairs.
template <class Cell, bool Coded, class Index>
void permutedSums(const FirstMatrix<Cell, Coded>& first, std::size_t n, const Others& others, std::size_t count,
                  Scratch<Index>& scratch, double* second, double* control, const std::stop_token& stop) {
  scratch.secondRow.resize(n);
  if (others.control) scratch.controlRow.resize(n);
  for (std::size_t k = 0; k < count; ++k) {
    second[k] = 0.0;
    control[k] = 0.0;
    scratch.columns[k].resize(n);
    std::iota(scratch.columns[k].begin(), scratch.columns[k].end(), Index(0));
    scratch.columnCount[k] = n;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (i % rowsBetweenStopChecks == 0 && stop.stop_requested()) throw AnalysisCancelled();
    // Pair (i, j) counts once, for j > i.
    const double* secondValues = others.second->values().data() + others.second->rowOffset(i);
    for (std::size_t j = i + 1; j < n; ++j) scratch.secondRow[j] = secondValues[j - i - 1] - others.secondMean;
    if (others.control) {
      const double* controlValues = others.control->values().data() + others.control->rowOffset(i);
      for (std::size_t j = i + 1; j < n; ++j) scratch.controlRow[j] = controlValues[j - i - 1] - others.controlMean;
    }
    for (std::size_t k = 0; k < count; ++k) {
      // Row i meets the columns of rows after it: π(i) drops out, so half
      // of the matrix is read on average, not all of it.
      Index* columns = scratch.columns[k].data();
      std::size_t& columnCount = scratch.columnCount[k];
      Index* place = std::lower_bound(columns, columns + columnCount, scratch.forward[k][i]);
      std::copy(place + 1, columns + columnCount, place);
      --columnCount;
      const Cell* row = first.square.data() + static_cast<std::size_t>(scratch.forward[k][i]) * n;
      const Index* inverse = scratch.inverse[k].data();
      second[k] += scatteredProduct(first, row, scratch.secondRow.data(), inverse, columns, columnCount);
      if (others.control) {
        control[k] += scatteredProduct(first, row, scratch.controlRow.data(), inverse, columns, columnCount);
      }
    }
  }
}

// Returns the first matrix whole, its cells coded by `table` when Coded.
template <class Cell, bool Coded>
FirstMatrix<Cell, Coded> firstMatrixOf(const PairMatrix& pairs, std::vector<double> table,
                                       const AnalysisControl& control) {
  FirstMatrix<Cell, Coded> first;
  first.table = std::move(table);
  const std::size_t n = pairs.itemCount();
  first.square.assign(n * n, Cell(0));
  runTasks(control, static_cast<int64_t>(n), [&](int64_t task, int) {
    const auto i = static_cast<std::size_t>(task);
    Cell* row = first.square.data() + i * n;
    for (std::size_t j = 0; j < n; ++j) {
      const double value = i == j ? 0.0 : pairs.at(i, j);
      if constexpr (Coded) {
        // The diagonal is never read: any place will do.
        row[j] = i == j ? Cell(0)
                        : static_cast<Cell>(std::lower_bound(first.table.begin(), first.table.end(), value) -
                                            first.table.begin());
      } else {
        row[j] = static_cast<Cell>(value);
      }
    }
  });
  return first;
}

// Returns the distinct values of `values` ascending, or none when there are more than `limit`.
std::vector<double> distinctValues(const std::vector<double>& values, std::size_t limit) {
  std::unordered_set<double> seen;
  for (const double value : values) {
    if (seen.insert(value).second && seen.size() > limit) return {};
  }
  std::vector<double> distinct(seen.begin(), seen.end());
  std::sort(distinct.begin(), distinct.end());
  return distinct;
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

template <class Cell, bool Coded, class Index>
MantelTestOutcome runTest(const FirstMatrix<Cell, Coded>& square, std::size_t n, const Others& others,
                          const Statistic& statistic, const MantelTestSettings& settings,
                          const AnalysisControl& control) {
  MantelTestOutcome outcome;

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

  const double threshold = amova::tieThreshold(outcome.statistic);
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
  outcome.pValue = amova::permutationPValue(outcome.atLeastObserved, outcome.permutations);
  return outcome;
}

template <class Cell, bool Coded>
MantelTestOutcome runWith(const PairMatrix& pairs, std::vector<double> table, const Others& others,
                          const Statistic& statistic, const MantelTestSettings& settings,
                          const AnalysisControl& control) {
  const FirstMatrix<Cell, Coded> first = firstMatrixOf<Cell, Coded>(pairs, std::move(table), control);
  throwIfCancelled(control);
  const std::size_t n = pairs.itemCount();
  // 16-bit places keep the permutations' share of the cache small.
  if (n <= 65535) return runTest<Cell, Coded, uint16_t>(first, n, others, statistic, settings, control);
  return runTest<Cell, Coded, uint32_t>(first, n, others, statistic, settings, control);
}

// Runs the test with the first matrix in the fewest bytes that keep its
// values exact: the fewer a permutation reads, the sooner it is done.
// Distances of whole markers are whole numbers, and few markers give few
// distinct values (and so do their ranks), which a byte can number; a table
// of more than 256 values costs the permutations more than it saves.
MantelTestOutcome runWithNarrowest(const PairMatrix& pairs, const Others& others, const Statistic& statistic,
                                   const MantelTestSettings& settings, const AnalysisControl& control) {
  const std::vector<double>& values = pairs.values();
  const auto wholeUpTo = [&](double largest) {
    return std::all_of(values.begin(), values.end(),
                       [&](double v) { return v >= 0.0 && v <= largest && std::floor(v) == v; });
  };
  if (wholeUpTo(255.0)) return runWith<uint8_t, false>(pairs, {}, others, statistic, settings, control);
  if (std::vector<double> table = distinctValues(values, 256); !table.empty()) {
    return runWith<uint8_t, true>(pairs, std::move(table), others, statistic, settings, control);
  }
  if (wholeUpTo(65535.0)) return runWith<uint16_t, false>(pairs, {}, others, statistic, settings, control);
  if (std::all_of(values.begin(), values.end(),
                  [](double v) { return static_cast<double>(static_cast<float>(v)) == v; })) {
    return runWith<float, false>(pairs, {}, others, statistic, settings, control);
  }
  if (wholeUpTo(4294967295.0)) return runWith<uint32_t, false>(pairs, {}, others, statistic, settings, control);
  return runWith<double, false>(pairs, {}, others, statistic, settings, control);
}

}  // namespace

MantelTestOutcome mantelPermutationTest(const TestedMatrices& matrices, const MantelTestSettings& settings,
                                        const AnalysisControl& analysisControl) {
  throwIfCancelled(analysisControl);
  Others others;
  others.second = matrices.second;
  others.secondMean = matrices.secondSpread.mean;
  Statistic statistic;
  statistic.firstScale = std::sqrt(matrices.firstSpread.sumOfSquares * matrices.secondSpread.sumOfSquares);
  if (matrices.control) {
    others.control = matrices.control;
    others.controlMean = matrices.controlSpread.mean;
    statistic.partial = true;
    statistic.controlScale = std::sqrt(matrices.firstSpread.sumOfSquares * matrices.controlSpread.sumOfSquares);
    statistic.secondControl = matrices.secondControl;
  }
  return runWithNarrowest(*matrices.first, others, statistic, settings, analysisControl);
}

}  // namespace velmora::mantel
