// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of velmora-amova's heavy parts on synthetic data: the cross sums, one
// permutation of each test (one thread), and reading a distance file.
// Built with -DVELMORA_BUILD_BENCH=ON; not part of the tests.
//
//   build/bin/velmora-bench-amova --benchmark_filter=Permutation/32767
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "analysis/amova/amova_analysis.h"
#include "runfiles/run_file_readers.h"
#include "analysis/amova/permutation_test.h"

namespace velmora::amova {
namespace {

// F distinct fingerprints, one individual each, spread over 20 populations in 4 regions.
struct Synthetic {
  DistanceTriangle distances;
  AmovaDesign design;
  // Derived from `distances` and `design`, as is `table`; both would be out of date if either
  // changed.
  std::vector<double> cross;
  AmovaTable table;
};

// Returns the synthetic data set of `fingerprints` fingerprints (made once).
const Synthetic& synthetic(int32_t fingerprints) {
  // Google Benchmark may call a benchmark function several times while it settles the iteration
  // count, so each size is built once and kept. The reference stays valid because adding to a
  // std::map does not move its elements.
  static std::map<int32_t, std::unique_ptr<Synthetic>> made;
  std::unique_ptr<Synthetic>& slot = made[fingerprints];
  if (slot) return *slot;
  slot = std::make_unique<Synthetic>();
  slot->distances = DistanceTriangle(fingerprints);
  // The fixed seed gives the same distances in each run, so timings can be compared.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> value(0, 64);
  // Fills the whole triangle through the pointer to row 0, which relies on the rows lying one
  // after another in memory.
  for (std::size_t i = 0; i < slot->distances.valueCount(); ++i) slot->distances.row(0)[i] = static_cast<float>(value(random));
  AmovaDesign& design = slot->design;
  design.fingerprintCount = fingerprints;
  design.populations.resize(20);
  for (int32_t f = 0; f < fingerprints; ++f) {
    // Deals the fingerprints out in turn: with 4096, populations 0 to 15 get 205 and 16 to 19 get
    // 204.
    Population& population = design.populations[static_cast<std::size_t>(f % 20)];
    population.fingerprints.push_back(f);
    population.counts.push_back(1);
    ++population.size;
  }
  for (int32_t g = 0; g < 4; ++g) {
    // Region g takes the five populations from index g * 5, so g = 2 covers 10 to 14. Its size
    // starts at 0 and is summed below, which needs the populations filled already.
    Region region{g + 1, g * 5, 5, 0};
    for (int32_t p = 0; p < 5; ++p) region.size += design.populations[static_cast<std::size_t>(g * 5 + p)].size;
    design.regions.push_back(region);
  }
  for (std::size_t p = 0; p < 20; ++p) design.populations[p].number = static_cast<int32_t>(p) + 1;
  design.individualCount = fingerprints;
  // Needs the finished design. The 8 threads only shorten the preparation, which is not timed.
  slot->cross = crossSums(design, slot->distances, 8);
  const AmovaLayout layout = layoutOf(design);
  slot->table = amovaTable(amovaCoefficients(layout), sumsOfSquares(slot->cross, layout));
  return *slot;
}

void crossSumsBenchmark(benchmark::State& state) {
  // Fetched before the loop, so building the data stays out of the measured time.
  const Synthetic& data = synthetic(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crossSums(data.design, data.distances, 1));
}
BENCHMARK(crossSumsBenchmark)->Name("CrossSums")->Arg(4096)->Arg(32767)->Unit(benchmark::kMillisecond);

// Time per permutation of test range(1) on one thread.
void permutationBenchmark(benchmark::State& state) {
  const Synthetic& data = synthetic(static_cast<int32_t>(state.range(0)));
  const auto test = static_cast<PermutationTest>(state.range(1));
  PermutationSettings settings;
  // One iteration runs 16 permutations, so the time shown per iteration covers all 16; the item
  // rate set below counts single permutations.
  settings.permutations = 16;
  settings.threadCount = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(runPermutationTest(test, data.design, data.distances, data.cross, data.table, settings));
  }
  state.SetItemsProcessed(state.iterations() * settings.permutations);
}
// Two sizes times three tests give six runs; the first argument is F, the second the test.
BENCHMARK(permutationBenchmark)
    ->Name("Permutation")
    ->ArgsProduct({{4096, 32767}, {1, 2, 3}})
    ->ArgNames({"F", "test"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void readDistanceFileBenchmark(benchmark::State& state) {
  const int32_t fingerprints = 4096;
  const std::string path = (std::filesystem::temp_directory_path() / "velmora-amova-bench.dist").string();
  {
    const Synthetic& data = synthetic(fingerprints);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // The first line numbers the columns from 1 to F.
    for (int32_t i = 1; i < fingerprints; ++i) std::fprintf(file, "%d  ", i);
    std::fprintf(file, " %d \r\n", fingerprints);
    for (int32_t b = 0; b < fingerprints; ++b) {
      // Row b holds its b distances to earlier fingerprints and then the 0 of the diagonal, so row
      // 0 is just that 0. The factor turns whole numbers into longer decimals for the reader to
      // parse: 2 becomes 2.469136.
      for (int32_t a = 0; a < b; ++a) std::fprintf(file, "%.7g  ", data.distances.row(b)[a] * 1.2345678);
      std::fputs(" 0 \r\n", file);
    }
    // Closing writes out the buffer; before that the file size and the content read could fall
    // short.
    std::fclose(file);
  }
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) benchmark::DoNotOptimize(readDistanceFile(path, static_cast<unsigned>(state.range(0))));
  // Each iteration reads the whole file, so this yields bytes per second.
  state.SetBytesProcessed(state.iterations() * bytes);
  std::filesystem::remove(path);
}
// The argument is the thread count here, not F. Wall time is used because CPU time by default
// covers only the main thread and would miss the work of the others.
BENCHMARK(readDistanceFileBenchmark)->Name("ReadDistanceFile")->Arg(1)->Arg(8)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::amova

BENCHMARK_MAIN();
