// SPDX-License-Identifier: GPL-3.0-or-later
// Google Benchmark cases for the kernels of a run: the pair counts and
// distances (also with missing states), the bare real (the exact method against the library printers),
// one distance row with and without its table of texts, and reading a data
// set. Data come from a fixed seed, so runs are comparable.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "prep/data_set_reader.h"
#include "prep/distance_file_writer.h"
#include "prep/distances.h"
#include "prep/fingerprints.h"
#include "prep/missing_data.h"
#include "prep/number_format.h"

namespace velmora {
namespace {

// Returns a two-level data set text of `individuals` random rows of `markers`
// states, each present with probability one half; with `missingPercent`, that
// share of the states is the missing-value code 9 instead.
std::string randomDataSetText(int32_t individuals, int32_t markers, unsigned seed = 7, int missingPercent = 0) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string text = std::to_string(individuals) + " " + std::to_string(markers) + "\r\n1 0\r\n";
  text.reserve(text.size() + static_cast<std::size_t>(individuals) * (2 * static_cast<std::size_t>(markers) + 4));
  for (int32_t i = 0; i < individuals; ++i) {
    text += std::to_string(i % 10 + 1);
    for (int32_t k = 0; k < markers; ++k) {
      text += ' ';
      text += missingPercent > 0 && percent(random) < missingPercent ? '9' : static_cast<char>('0' + (random() & 1));
    }
    text += "\r\n";
  }
  return text;
}

// Returns the fingerprints of a random data set, ready for the distance stage.
FingerprintTable randomFingerprints(int32_t individuals, int32_t markers) {
  return extractFingerprints(readDataSetFromText(randomDataSetText(individuals, markers), true),
                             [](int32_t, int32_t) {});
}

// Returns the distance values a random data set gives under `measure`, row by row.
std::vector<float> realisticValues(DistanceMeasure measure, int32_t markers, std::size_t count) {
  std::mt19937 random(11);
  std::binomial_distribution<int32_t> present(markers, 0.5);
  std::vector<float> values(count);
  for (float& value : values) {
    int32_t ni = present(random), nj = present(random);
    int32_t lowest = std::max(0, ni + nj - markers), highest = std::min(ni, nj);
    std::binomial_distribution<int32_t> shared(ni, static_cast<double>(nj) / std::max(1, markers));
    int32_t a = std::clamp(shared(random), lowest, highest);
    value = distanceFor(measure, a, ni, nj, markers);
  }
  return values;
}

// Pairs per second of the distance stage on one thread; the argument is M.
void BM_DistanceKernel(benchmark::State& state) {
  const auto markers = static_cast<int32_t>(state.range(0));
  const int32_t individuals = markers >= 4096 ? 600 : 2000;
  const FingerprintTable d = randomFingerprints(individuals, markers);
  const int32_t f = d.fingerprintCount();
  for (auto _ : state) {
    DistanceTriangle t = computeDistances(d, DistanceMeasure::huff, 1, [](int32_t, int32_t) {});
    benchmark::DoNotOptimize(t.row(f));
  }
  const double pairs = static_cast<double>(f) * (f - 1) / 2;
  state.counters["pairs/s"] = benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["markerPairs/s"] = benchmark::Counter(pairs * markers, benchmark::Counter::kIsIterationInvariantRate);
}
// The stage runs on a thread of its own, so the rate is of wall time.
BENCHMARK(BM_DistanceKernel)->Arg(200)->Arg(1000)->Arg(32767)->UseRealTime()->Unit(benchmark::kMillisecond);

// The distance stage over F = N random fingerprints of M markers on one
// thread, as a run does it: the search for pairs without a marker scored in
// both and for undefined Huff distances, then every distance. With a share of
// missing states every one is kept (no marker or individual left out), so all
// pairs take the kernel for rows with states not scored; args: measure, N, M,
// missing percent.
void BM_DistanceStage(benchmark::State& state) {
  const auto measure = static_cast<DistanceMeasure>(state.range(0));
  const auto individuals = static_cast<int32_t>(state.range(1));
  const auto markers = static_cast<int32_t>(state.range(2));
  const auto missingPercent = static_cast<int>(state.range(3));
  DataSet read = readDataSetFromText(randomDataSetText(individuals, markers, 7, missingPercent), true,
                                     missingPercent > 0 ? std::optional<int32_t>(9) : std::nullopt);
  applyMissingDataFilters(read, MissingDataChoice{9, 100, 100});
  const FingerprintTable d = extractFingerprints(read, [](int32_t, int32_t) {});
  const int32_t f = d.fingerprintCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(firstPairWithoutCommonMarker(d));
    if (measure == DistanceMeasure::huff) benchmark::DoNotOptimize(undefinedHuffPairs(d).size());
    DistanceTriangle t = computeDistances(d, measure, 1, [](int32_t, int32_t) {});
    benchmark::DoNotOptimize(t.row(f));
  }
  state.counters["pairs/s"] =
      benchmark::Counter(static_cast<double>(f) * (f - 1) / 2, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DistanceStage)
    ->ArgNames({"measure", "N", "M", "missing"})
    ->ArgsProduct({{0, 1, 2}, {8000}, {200}, {0, 10}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The three ways to print one bare real, over realistic "Huff et al. (1993)" values.
enum class Printer { exact, toChars, snprintf };

void BM_BareReal(benchmark::State& state) {
  const auto printer = static_cast<Printer>(state.range(0));
  std::vector<float> values = realisticValues(DistanceMeasure::huff, 200, 1 << 16);
  char text[64];
  for (auto _ : state) {
    for (float value : values) {
      switch (printer) {
        case Printer::exact: benchmark::DoNotOptimize(formatBareReal(value, text)); break;
        case Printer::toChars:
          benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7).ptr);
          break;
        case Printer::snprintf:
          benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value)));
          break;
      }
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_BareReal)->ArgName("exact0_tochars1_snprintf2")->Arg(0)->Arg(1)->Arg(2);

// A triangle whose last row holds `width` realistic values of `measure`.
DistanceTriangle lastRowTriangle(DistanceMeasure measure, int32_t markers, int32_t width) {
  DistanceTriangle t(width + 1);
  std::vector<float> values = realisticValues(measure, markers, static_cast<std::size_t>(width));
  std::copy(values.begin(), values.end(), t.row(width + 1));
  return t;
}

// One row of 8000 values through a formatter that has met them before (the
// state of a formatting thread in a long run); args: measure, M.
void BM_DistanceRow(benchmark::State& state) {
  const auto measure = static_cast<DistanceMeasure>(state.range(0));
  const auto markers = static_cast<int32_t>(state.range(1));
  const int32_t width = 8000;
  DistanceTriangle t = lastRowTriangle(measure, markers, width);
  std::vector<char> out(maxDistanceRowLength(width + 1));
  DistanceRowFormatter formatter;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = formatter.formatRow(t, width + 1, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * width);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_DistanceRow)->ArgNames({"measure", "M"})->Args({0, 200})->Args({1, 200})->Args({2, 200})->Args({1, 32767});

// The same row printed value by value with the exact method, no table.
void BM_DistanceRowUncached(benchmark::State& state) {
  const int32_t width = 8000;
  DistanceTriangle t = lastRowTriangle(DistanceMeasure::huff, 200, width);
  std::vector<char> out(maxDistanceRowLength(width + 1));
  for (auto _ : state) {
    char* cursor = out.data();
    const float* values = t.row(width + 1);
    for (int32_t j = 0; j < width; ++j) {
      cursor += formatBareReal(values[j], cursor);
      cursor[0] = ' ';
      cursor[1] = ' ';
      cursor += 2;
    }
    benchmark::DoNotOptimize(cursor);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * width);
}
BENCHMARK(BM_DistanceRowUncached);

// Reading a data file on one core (the file sits in the page cache after the
// first pass); args: N, M.
void BM_ReadDataSet(benchmark::State& state) {
  const auto individuals = static_cast<int32_t>(state.range(0));
  const auto markers = static_cast<int32_t>(state.range(1));
  const std::string text = randomDataSetText(individuals, markers);
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("velmora-bench-read-" + std::to_string(individuals) + "x" + std::to_string(markers));
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  for (auto _ : state) {
    DataSet d = readDataSet(path.string(), true);
    benchmark::DoNotOptimize(d.states.bits.data());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadDataSet)->Args({8000, 200})->Args({32767, 200})->Args({2000, 4000})->Unit(benchmark::kMillisecond);

// Finding the fingerprints of a data set already read; args: N, M.
void BM_ExtractFingerprints(benchmark::State& state) {
  const DataSet read = readDataSetFromText(
      randomDataSetText(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))), true);
  for (auto _ : state) {
    FingerprintTable f = extractFingerprints(read, [](int32_t, int32_t) {});
    benchmark::DoNotOptimize(f.rows.bits.data());
  }
}
BENCHMARK(BM_ExtractFingerprints)->Args({8000, 200})->Args({32767, 200})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
