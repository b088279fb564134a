// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the analyses beyond the AMOVA table on synthetic data: one product
// with the distance triangle, the Euclidean check, the weighted PCoA and
// pairwise Phi_PT. Built with -DVELMORA_BUILD_BENCH=ON; not part of the tests.
//
//   velmora-bench-analyses --benchmark_filter=Pcoa
//
// The data: F fingerprints of 200 random markers, one individual each, in 10
// populations, with the Huff et al. distances as the engine computes them
// (double, then float). The whole programs, reading included, are timed by
// bench/analyses_bench.sh.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "analysis/euclidean/euclidean_check.h"
#include "analysis/amova/pairwise_phi.h"
#include "analysis/pcoa/pcoa.h"
#include "analysis/linalg/triangle_product.h"
#include "base/worker_group.h"

namespace velmora::amova {
namespace {

constexpr int markerWords = 4;  // 200 markers in 4 words of 64 bits

// Returns the input of `fingerprints` fingerprints (made once per size).
const AmovaInput& synthetic(int32_t fingerprints) {
  static std::map<int32_t, std::unique_ptr<AmovaInput>> made;
  std::unique_ptr<AmovaInput>& slot = made[fingerprints];
  if (slot) return *slot;
  slot = std::make_unique<AmovaInput>();
  std::mt19937_64 random(11);
  std::vector<uint64_t> rows(static_cast<std::size_t>(fingerprints) * markerWords);
  std::vector<int> present(static_cast<std::size_t>(fingerprints), 0);
  for (int32_t f = 0; f < fingerprints; ++f) {
    for (int w = 0; w < markerWords; ++w) {
      uint64_t bits = random();
      if (w == markerWords - 1) bits &= (uint64_t{1} << 8) - 1;  // 3 * 64 + 8 = 200
      rows[static_cast<std::size_t>(f) * markerWords + w] = bits;
      present[static_cast<std::size_t>(f)] += std::popcount(bits);
    }
  }
  slot->distances = DistanceTriangle(fingerprints);
  DistanceTriangle& distances = slot->distances;
  velmora::runInParallel(0, [&](int worker, std::stop_token) {
    const int workers = velmora::effectiveThreadCount(0);
    for (int32_t b = worker; b < fingerprints; b += workers) {
      float* row = distances.row(b);
      for (int32_t a = 0; a < b; ++a) {
        int shared = 0;
        for (int w = 0; w < markerWords; ++w) {
          shared += std::popcount(rows[static_cast<std::size_t>(a) * markerWords + w] &
                                  rows[static_cast<std::size_t>(b) * markerWords + w]);
        }
        const int sum = present[static_cast<std::size_t>(a)] + present[static_cast<std::size_t>(b)];
        row[a] = static_cast<float>(100.0 * (1.0 - 2.0 * shared / static_cast<double>(sum)));
      }
    }
  });
  AmovaDesign& design = slot->design;
  design.fingerprintCount = fingerprints;
  design.populations.resize(10);
  for (int32_t f = 0; f < fingerprints; ++f) {
    Population& population = design.populations[static_cast<std::size_t>(f % 10)];
    population.fingerprints.push_back(f);
    population.counts.push_back(1);
    ++population.size;
  }
  for (std::size_t p = 0; p < 10; ++p) design.populations[p].number = static_cast<int32_t>(p) + 1;
  design.regions.push_back(Region{1, 0, 10, fingerprints});
  design.individualCount = fingerprints;
  return *slot;
}

AnalysisControl everyCore() {
  AnalysisControl control;
  control.threadCount = 0;
  return control;
}

void productBenchmark(benchmark::State& state) {
  const AmovaInput& input = synthetic(static_cast<int32_t>(state.range(0)));
  const AnalysisControl control = everyCore();
  const TriangleProduct<float> product(input.distances.row(0), input.distances.fingerprintCount(), control);
  std::vector<double> x(static_cast<std::size_t>(product.size()), 1.0);
  std::vector<double> y(x.size());
  for (auto _ : state) {
    product.apply(x.data(), y.data());
    benchmark::DoNotOptimize(y.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.distances.valueCount() * sizeof(float)));
}
BENCHMARK(productBenchmark)
    ->Name("TriangleProduct")
    ->Arg(5000)
    ->Arg(32767)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The check as velmora-amova runs it: the factorization up to 5000, the fixed budget above.
void checkBenchmark(benchmark::State& state) {
  const AmovaInput& input = synthetic(static_cast<int32_t>(state.range(0)));
  EuclideanCheck check;
  for (auto _ : state) check = checkEuclidean(input.distances, everyCore());
  state.counters["products"] = static_cast<double>(check.products);
  state.counters["ratio"] = check.ratio();
}
BENCHMARK(checkBenchmark)->Name("EuclideanCheck")->Arg(5000)->Arg(32767)->UseRealTime()->Unit(benchmark::kSecond);

void pcoaBenchmark(benchmark::State& state) {
  const AmovaInput& input = synthetic(static_cast<int32_t>(state.range(0)));
  PcoaSettings settings;
  settings.axes = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(principalCoordinates(input, everyCore(), settings));
}
BENCHMARK(pcoaBenchmark)
    ->Name("Pcoa")
    ->Args({5000, 10})
    ->Args({32767, 10})
    ->ArgNames({"F", "K"})
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

void pairwiseBenchmark(benchmark::State& state) {
  const AmovaInput& input = synthetic(static_cast<int32_t>(state.range(0)));
  PairwiseSettings settings;
  settings.permutations = 99;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pairwisePhiPT(input.design, {&input.distances, nullptr}, settings, everyCore()));
  }
  state.SetItemsProcessed(state.iterations() * 45 * settings.permutations);
}
BENCHMARK(pairwiseBenchmark)->Name("PairwisePhi")->Arg(2000)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velmora::amova

BENCHMARK_MAIN();
