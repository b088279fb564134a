// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the dendrograms' stages on synthetic data: the distances, UPGMA,
// neighbour joining (pruned and exhaustive search) and the cophenetic
// correlation. Built with -DVELMORA_BUILD_BENCH=ON; not part of the tests.
// bench/trees_bench.sh times velmora-tree whole, with its peak memory.
//
//   velmora-bench-trees --benchmark_filter=NeighbourJoining
//
// The data: N individuals of 200 random markers (each present with
// probability one half), Jaccard distances.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>

#include "analysis/trees/cophenetic.h"
#include "analysis/trees/marker_distances.h"
#include "analysis/trees/neighbour_joining.h"
#include "analysis/trees/upgma.h"

namespace velmora::trees {
namespace {

// Makes the rows of each size once and keeps them in a static map, so the benchmarks that ask for
// the same size share one table. The returned reference stays valid when other sizes are added
// later, as std::map does not move its elements.
const MarkerRows& syntheticRows(int32_t individuals) {
  static std::map<int32_t, MarkerRows> made;
  auto found = made.find(individuals);
  if (found != made.end()) return found->second;
  MarkerRows rows = MarkerRows::forMarkers(200);
  rows.rowCount = individuals;
  rows.bits.resize(static_cast<std::size_t>(individuals) * static_cast<std::size_t>(rows.wordsPerRow));
  // The fixed seed is set anew for each size, so every run measures the same data and a smaller
  // table equals the first rows of a larger one.
  std::mt19937_64 random(11);
  for (int32_t r = 1; r <= individuals; ++r) {
    // 200 markers take three full words and 8 bits of a fourth (200 - 3 * 64 = 8), hence the mask
    // on word 3. Bits left set past the last marker would count as markers in whole-word
    // popcounts.
    for (int32_t w = 0; w < rows.wordsPerRow; ++w) rows.row(r)[w] = w == 3 ? random() & 0xFF : random();
  }
  return made.emplace(individuals, std::move(rows)).first->second;
}

void Distances(benchmark::State& state) {
  const MarkerRows& rows = syntheticRows(static_cast<int32_t>(state.range(0)));
  const AnalysisControl control;
  for (auto _ : state) benchmark::DoNotOptimize(computeMarkerDistances(rows, TreeMeasure::jaccard, control));
}
// Wall-clock time is reported, as the library's default CPU time covers the calling thread alone
// and would miss work done on others.
BENCHMARK(Distances)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime();

void Upgma(benchmark::State& state) {
  const MarkerRows& rows = syntheticRows(static_cast<int32_t>(state.range(0)));
  const AnalysisControl control;
  for (auto _ : state) {
    // The matrix is rebuilt with the clock stopped, so each tree starts from fresh distances and
    // the time is that of the joining alone.
    state.PauseTiming();
    MarkerDistances distances = computeMarkerDistances(rows, TreeMeasure::jaccard, control);
    state.ResumeTiming();
    benchmark::DoNotOptimize(buildUpgmaTree(distances.matrix, {}, &control));
  }
}
BENCHMARK(Upgma)->Arg(10000)->Arg(20000)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void NeighbourJoining(benchmark::State& state) {
  const MarkerRows& rows = syntheticRows(static_cast<int32_t>(state.range(0)));
  // The second benchmark argument picks the search: 0 is pruned, any other value exhaustive.
  const JoinSearch search = state.range(1) == 0 ? JoinSearch::pruned : JoinSearch::exhaustive;
  const AnalysisControl control;
  for (auto _ : state) {
    state.PauseTiming();
    MarkerDistances distances = computeMarkerDistances(rows, TreeMeasure::jaccard, control);
    state.ResumeTiming();
    benchmark::DoNotOptimize(buildNeighbourJoiningTree(distances.matrix, {}, &control, search));
  }
}
// The product gives the pruned search at 1000, 3000 and 10000 individuals; the exhaustive one
// follows at the two smaller sizes only.
BENCHMARK(NeighbourJoining)
    ->ArgsProduct({{1000, 3000, 10000}, {0}})
    ->Args({1000, 1})
    ->Args({3000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void CopheneticCorrelation(benchmark::State& state) {
  const MarkerRows& rows = syntheticRows(static_cast<int32_t>(state.range(0)));
  const AnalysisControl control;
  MarkerDistances distances = computeMarkerDistances(rows, TreeMeasure::jaccard, control);
  const Tree tree = buildUpgmaTree(distances.matrix, {}, &control);
  const std::vector<int32_t> present = presentCounts(rows);
  for (auto _ : state) {
    // The callback computes each requested row from the markers again instead of reading the
    // matrix, so that work is part of the measured time.
    benchmark::DoNotOptimize(copheneticCorrelation(
        tree, [&](int32_t leaf, double* out) { fillDistanceRow(rows, present, TreeMeasure::jaccard, leaf, out); },
        control));
  }
}
BENCHMARK(CopheneticCorrelation)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace velmora::trees

BENCHMARK_MAIN();
