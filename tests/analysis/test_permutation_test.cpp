// SPDX-License-Identifier: GPL-3.0-or-later
// The permutation tests: p-values against the exact permutation distribution of
// a small design (every arrangement enumerated, statistics straight from the
// definitions at the level of individuals), their independence of the
// thread count, and a progress callback that throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/amova/amova_analysis.h"
#include "runfiles/run_file_readers.h"
#include "base/analysis_control.h"
#include "analysis/amova/permutation_test.h"
#include "analysis/permutation_p_value.h"
#include "analysis/random_stream.h"
#include "support/amova_test_support.h"
#include "base/worker_group.h"
#include "support/process_threads.h"

namespace velmora::amova {
namespace {

// Checks the sampled permutation tests against a second, slow computation: exactP enumerates all
// arrangements of a ten-individual design and naiveTable computes each table from pairwise
// distances, sharing only the last step, from sums to statistics, with the analysis. The other
// tests of runPermutationTest take a design, its distances, cross sums and observed table, and
// look at threads, seeds, kept values, exceptions, stops and runs with nothing to test. The last
// tests take the shuffles and the p-value arithmetic on their own. WorkerGroup::failStartsFrom is
// a switch shared by the whole process, so a test that sets it must set it back to 0.
const std::string dataDir = VELMORA_AMOVA_DATA_DIR;

// Six fingerprints; fingerprints 1 and 4 occur in two populations, 0 and 2 twice in one.
const std::vector<std::vector<double>> smallDistances = {
    {0, 3, 7, 9, 8, 6}, {3, 0, 4, 8, 9, 7}, {7, 4, 0, 5, 6, 9},
    {9, 8, 5, 0, 2, 4}, {8, 9, 6, 2, 0, 3}, {6, 7, 9, 4, 3, 0}};
// Regions {0, 1} and {2, 3}; populations of 3, 3, 2 and 2 individuals.
const std::vector<std::vector<int32_t>> smallPopulations = {{0, 0, 1}, {1, 2, 2}, {3, 4}, {4, 5}};
// Indexed by population. The values are in ascending order, which exactP needs to start
// std::next_permutation at the first arrangement.
const std::vector<int32_t> smallRegionOf = {0, 0, 1, 1};

// Returns the table of individuals with fingerprints `fingerprint` and populations
// `label`, populations in regions `regionOf`, every sum straight from its definition.
AmovaTable naiveTable(const std::vector<int32_t>& fingerprint, const std::vector<int32_t>& label,
                      const std::vector<int32_t>& regionOf) {
  const std::size_t n = fingerprint.size();
  const int32_t populationCount = static_cast<int32_t>(regionOf.size());
  // Assumes regions numbered from 0 without gaps.
  const int32_t regionCount = *std::max_element(regionOf.begin(), regionOf.end()) + 1;
  // Sums over ordered pairs, so each pair of individuals counts twice, which the 2 in the divisor
  // undoes. The distances enter as they stand, without squaring. Population 0 holds fingerprints
  // 0, 0 and 1: its pairs sum to 2 * (0 + 3 + 3) = 12, and 12 / (2 * 3) gives 2.
  auto ssd = [&](auto member) {
    double sum = 0.0;
    double size = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!member(i)) continue;
      size += 1.0;
      for (std::size_t j = 0; j < n; ++j) {
        if (member(j)) sum += smallDistances[fingerprint[i]][fingerprint[j]];
      }
    }
    // A group without members contributes 0 instead of 0/0.
    return size > 0 ? sum / (2.0 * size) : 0.0;
  };
  SumsOfSquares sums;
  sums.total = ssd([](std::size_t) { return true; });
  for (int32_t p = 0; p < populationCount; ++p) sums.withinPopulations += ssd([&](std::size_t i) { return label[i] == p; });
  for (int32_t g = 0; g < regionCount; ++g) {
    // The region is found through the individual's population, so the same function serves tests
    // that move individuals (label) and tests that move whole populations (regionOf).
    sums.withinRegions += ssd([&](std::size_t i) { return regionOf[label[i]] == g; });
  }
  AmovaLayout layout;
  layout.regionCount = regionCount;
  layout.regionOfPopulation = regionOf;
  // The layout is rebuilt from the labels on each call because the coefficients depend on the
  // sizes. Exchanging populations can turn regions of 6 and 4 individuals into two of 5.
  layout.populationSizes.assign(regionOf.size(), 0);
  for (int32_t p : label) ++layout.populationSizes[p];
  return amovaTable(amovaCoefficients(layout), sums);
}

// Returns the share of all arrangements whose statistic is at least the observed one.
double exactP(PermutationTest test) {
  // Lists the individuals population by population, so the labels come out sorted as 0 0 0 1 1 1 2
  // 2 3 3, the order in which the enumerations below have to start.
  std::vector<int32_t> fingerprint;
  std::vector<int32_t> label;
  for (std::size_t p = 0; p < smallPopulations.size(); ++p) {
    for (int32_t f : smallPopulations[p]) {
      fingerprint.push_back(f);
      label.push_back(static_cast<int32_t>(p));
    }
  }
  const double observed = statisticOf(test, naiveTable(fingerprint, label, smallRegionOf));
  // Arrangements with the same statistic may differ in the last bits because their sums are added
  // in another order. The small margin counts them as ties instead of leaving that to rounding.
  const double threshold = observed - 1e-10 * std::max(1.0, std::fabs(observed));
  int64_t atLeast = 0;
  int64_t total = 0;
  auto count = [&](const std::vector<int32_t>& labels, const std::vector<int32_t>& regionOf) {
    ++total;
    if (statisticOf(test, naiveTable(fingerprint, labels, regionOf)) >= threshold) ++atLeast;
  };
  if (test == PermutationTest::phiST) {
    std::vector<int32_t> labels = label;  // sorted: every distinct arrangement once
    // Individuals move freely among all populations, which gives 10! / (3! 3! 2! 2!) = 25200
    // arrangements. The body runs before the first step, so the observed arrangement is counted,
    // and the loop ends when next_permutation wraps round to the sorted order.
    do count(labels, smallRegionOf);
    while (std::next_permutation(labels.begin(), labels.end()));
  } else if (test == PermutationTest::phiSC) {
    // Individuals 0..5 are region 0's, 6..9 region 1's.
    std::vector<int32_t> first(label.begin(), label.begin() + 6);
    // Individuals move among the populations of their own region only. Each of the 6! / (3! 3!) =
    // 20 arrangements of region 0 is combined with the 4! / (2! 2!) = 6 of region 1, 120 in all,
    // so the second half starts afresh in sorted order for each first half.
    do {
      std::vector<int32_t> second(label.begin() + 6, label.end());
      do {
        std::vector<int32_t> labels = first;
        labels.insert(labels.end(), second.begin(), second.end());
        count(labels, smallRegionOf);
      } while (std::next_permutation(second.begin(), second.end()));
    } while (std::next_permutation(first.begin(), first.end()));
  } else {
    // Whole populations move between regions and the individuals' labels stay. That leaves 4! /
    // (2! 2!) = 6 arrangements, so the exact p-value is a multiple of 1/6.
    std::vector<int32_t> regionOf = smallRegionOf;
    do count(label, regionOf);
    while (std::next_permutation(regionOf.begin(), regionOf.end()));
  }
  return static_cast<double>(atLeast) / static_cast<double>(total);
}

// Returns the small design as the analysis sees it.
AmovaDesign smallDesign() {
  std::vector<std::vector<std::vector<int64_t>>> regions(2);
  for (std::size_t p = 0; p < smallPopulations.size(); ++p) {
    std::vector<int64_t> counts(6, 0);
    // Turns a list of fingerprints into counts per fingerprint: population 0, {0, 0, 1}, becomes 2
    // 1 0 0 0 0.
    for (int32_t f : smallPopulations[p]) ++counts[f];
    regions[smallRegionOf[p]].push_back(counts);
  }
  return testing::designOf(6, regions);
}

// The small design with its distances, cross sums and observed table.
struct SmallCase {
  AmovaDesign design;
  DistanceTriangle distances;
  // Depends on both the design and the distances. A test that replaces the distances has to
  // compute these sums again, as NothingToTest does.
  std::vector<double> cross;
  AmovaLayout layout;
  AmovaTable observed;
};

// Each step reads the results of earlier ones, so the members are moved into the result only at
// the end, when nothing needs the locals any more.
SmallCase smallCase() {
  AmovaDesign design = smallDesign();
  DistanceTriangle distances = testing::triangleOf(smallDistances);
  std::vector<double> cross = crossSums(design, distances, 1);
  AmovaLayout layout = layoutOf(design);
  AmovaTable observed = amovaTable(amovaCoefficients(layout), sumsOfSquares(cross, layout));
  return {std::move(design), std::move(distances), std::move(cross), std::move(layout), std::move(observed)};
}

TEST(PermutationTest, AgreesWithTheExactPermutationDistribution) {
  const auto [design, distances, cross, layout, observed] = smallCase();
  const struct {
    const char* name;
    PermutationTest test;
  } tests[] = {{"Phi_ST", PermutationTest::phiST}, {"Phi_SC", PermutationTest::phiSC}, {"Phi_CT", PermutationTest::phiCT}};
  for (const auto& t : tests) {
    SCOPED_TRACE(t.name);
    PermutationSettings settings;
    settings.permutations = 40000;
    settings.seed = 2024;
    settings.threadCount = 4;
    const PermutationOutcome outcome = runPermutationTest(t.test, design, distances, cross, observed, settings);
    const double exact = exactP(t.test);
    // Uses the raw share, not pValue: the 1 added to both counts there would shift the estimate
    // away from the exact share.
    const double estimate = static_cast<double>(outcome.atLeastObserved) / static_cast<double>(outcome.permutations);
    // Four standard errors of a binomial share.
    RecordProperty(std::string(t.name) + "_exact", std::to_string(exact));
    // For an exact share of 0.5 the allowed error is 4 * sqrt(0.25 / 40000) = 0.01. The added 1e-9
    // leaves room for rounding when the share is near 0 or 1.
    EXPECT_NEAR(estimate, exact, 4.0 * std::sqrt(exact * (1.0 - exact) / 40000.0) + 1e-9) << "exact " << exact;
    // At a share of 0 or 1 the tolerance would shrink to 1e-9 and any statistic that never or
    // always counts would agree, so the design must give something in between.
    EXPECT_GT(exact, 0.0);
    EXPECT_LT(exact, 1.0);
    EXPECT_DOUBLE_EQ(outcome.pValue, (1.0 + static_cast<double>(outcome.atLeastObserved)) / 40001.0);
  }
}

TEST(PermutationTest, SameOutcomeWhateverTheThreadCount) {
  for (const char* name : {"three_level", "larger", "two_level"}) {
    SCOPED_TRACE(name);
    const std::string dir = dataDir + "/" + name;
    const AmovaInput input = loadAmovaInput(dir + "/dist", dir + "/groups", dir + "/pop", 2);
    const std::vector<double> cross = crossSums(input.design, input.distances, 2);
    const AmovaLayout layout = layoutOf(input.design);
    const AmovaTable observed = amovaTable(amovaCoefficients(layout), sumsOfSquares(cross, layout));
    for (PermutationTest test : {PermutationTest::phiST, PermutationTest::phiSC, PermutationTest::phiCT}) {
      // Without a level of regions only Phi_ST is defined, so the other two tests are skipped for
      // such a set.
      if (test != PermutationTest::phiST && !observed.threeLevel) continue;
      SCOPED_TRACE(static_cast<int>(test));
      PermutationSettings settings;
      settings.permutations = 499;
      settings.seed = 77;
      settings.threadCount = 1;
      const PermutationOutcome one = runPermutationTest(test, input.design, input.distances, cross, observed, settings);
      // Cross sums and observed table are computed once and shared by the runs, so a difference
      // can come only from how the permutations are divided among the threads.
      for (unsigned threads : {2u, 5u, 16u}) {
        settings.threadCount = threads;
        const PermutationOutcome many = runPermutationTest(test, input.design, input.distances, cross, observed, settings);
        EXPECT_EQ(many.atLeastObserved, one.atLeastObserved) << threads << " threads";
        // Exact equality is right here: the p-value is computed from two whole numbers that must
        // agree.
        EXPECT_EQ(many.pValue, one.pValue);
      }
    }
  }
}

TEST(PermutationTest, TheSeedChoosesThePermutations) {
  const auto [design, distances, cross, layout, observed] = smallCase();
  PermutationSettings settings;
  settings.permutations = 999;
  settings.threadCount = 3;
  std::vector<int64_t> counts;
  for (uint64_t seed : {1u, 2u, 3u}) {
    settings.seed = seed;
    counts.push_back(runPermutationTest(PermutationTest::phiST, design, distances, cross, observed, settings).atLeastObserved);
  }
  // Two seeds may reach the same count by chance, so the test fails only when all three agree.
  EXPECT_FALSE(counts[0] == counts[1] && counts[1] == counts[2]);
}

TEST(PermutationTest, AProgressCallbackThatThrowsStopsTheThreadsAndReachesTheCaller) {
  // Far more permutations than run before the first progress report: the
  // threads are stopped, not waited for.
  const auto [design, distances, cross, layout, observed] = smallCase();
  // Taken before the runs as the baseline for checking that no worker thread outlives the
  // exception.
  const int threadsBefore = velmora::testing::threadsOfThisProcess();
  for (int failFrom : {0, 1}) {  // threads permuting; the calling thread alone
    SCOPED_TRACE(failFrom);
    PermutationSettings settings;
    // About 1.1e12 permutations, so a run that ignored the exception until its work was done would
    // not end in practice.
    settings.permutations = int64_t{1} << 40;
    settings.threadCount = 4;
    int64_t reported = -1;
    settings.progress = [&](int64_t done, int64_t total) {
      // Recorded before the throw. The starting value of -1 would remain if the callback were
      // never reached.
      reported = done;
      EXPECT_EQ(total, settings.permutations);
      throw std::runtime_error("the terminal is gone");
    };
    WorkerGroup::failStartsFrom(failFrom);
    try {
      runPermutationTest(PermutationTest::phiST, design, distances, cross, observed, settings);
      ADD_FAILURE() << "the callback's exception did not reach the caller";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "the terminal is gone");
    }
    // Restores normal thread starts. Otherwise the setting would carry over to the check below,
    // the next round and later tests in this process.
    WorkerGroup::failStartsFrom(0);
    EXPECT_GE(reported, 0);
    // Ended threads may take a moment to vanish from the process's count, so the helper is given
    // the number to wait for.
    EXPECT_EQ(velmora::testing::threadsOnceSettledTo(threadsBefore), threadsBefore);
  }
}

// One run keeps nothing, one keeps all and two keep the first 100. Their counts and p-values must
// agree, so keeping values can't influence the test itself.
TEST(PermutationTest, KeptValuesAreThoseOfThePermutationsInOrder) {
  const std::string dir = dataDir + "/three_level";
  const AmovaInput input = loadAmovaInput(dir + "/dist", dir + "/groups", dir + "/pop", 2);
  const std::vector<double> cross = crossSums(input.design, input.distances, 2);
  const AmovaLayout layout = layoutOf(input.design);
  const AmovaTable observed = amovaTable(amovaCoefficients(layout), sumsOfSquares(cross, layout));
  for (PermutationTest test : {PermutationTest::phiST, PermutationTest::phiSC, PermutationTest::phiCT}) {
    SCOPED_TRACE(static_cast<int>(test));
    PermutationSettings settings;
    settings.permutations = 499;
    settings.seed = 5;
    settings.threadCount = 1;
    const PermutationOutcome plain = runPermutationTest(test, input.design, input.distances, cross, observed, settings);
    // keptValues is left at its default here, and by default no values are kept.
    EXPECT_TRUE(plain.permutedValues.empty());
    settings.keptValues = 10000;  // more than there are: all of them
    const PermutationOutcome all = runPermutationTest(test, input.design, input.distances, cross, observed, settings);
    ASSERT_EQ(all.permutedValues.size(), 499u);
    EXPECT_EQ(all.atLeastObserved, plain.atLeastObserved);
    // They are the values the test counted.
    const double value = statisticOf(test, observed);
    // The same tie margin as in exactP. With a plain comparison against the observed value, ties
    // that differ by rounding could make the recount below disagree with the test's own count.
    const double threshold = value - 1e-10 * std::max(1.0, std::fabs(value));
    EXPECT_EQ(std::count_if(all.permutedValues.begin(), all.permutedValues.end(),
                            [&](double permuted) { return permuted >= threshold; }),
              plain.atLeastObserved);
    // The first ones, the same on any number of threads.
    settings.keptValues = 100;
    for (unsigned threads : {1u, 5u}) {
      settings.threadCount = threads;
      const PermutationOutcome some = runPermutationTest(test, input.design, input.distances, cross, observed, settings);
      ASSERT_EQ(some.permutedValues.size(), 100u);
      // The 100 values must be the beginning of the full list, in the same order, even when five
      // threads finish their permutations in a different order.
      EXPECT_TRUE(std::equal(some.permutedValues.begin(), some.permutedValues.end(), all.permutedValues.begin()));
      EXPECT_EQ(some.pValue, plain.pValue);
    }
  }
}

TEST(PermutationTest, AStopEndsTheTestAsCancelled) {
  // Far more permutations than could ever run: only the stop ends them.
  const auto [design, distances, cross, layout, observed] = smallCase();
  const int threadsBefore = velmora::testing::threadsOfThisProcess();
  for (PermutationTest test : {PermutationTest::phiST, PermutationTest::phiCT}) {
    for (int failFrom : {0, 1}) {  // threads permuting; the calling thread alone
      SCOPED_TRACE(std::to_string(static_cast<int>(test)) + " " + std::to_string(failFrom));
      // A new source for each round, because a stop once requested can't be withdrawn.
      std::stop_source source;
      PermutationSettings settings;
      settings.permutations = int64_t{1} << 40;
      settings.threadCount = 4;
      settings.stop = source.get_token();
      settings.keptValues = 1000;
      int64_t reported = -1;
      // Asks for the stop from within the run, after the work has begun, and returns normally. The
      // exception that follows therefore comes from the test noticing the token, not from the
      // callback.
      settings.progress = [&](int64_t done, int64_t) {
        reported = done;
        source.request_stop();
      };
      WorkerGroup::failStartsFrom(failFrom);
      // A stopped run gives no partial outcome, even with values to keep: it ends in
      // AnalysisCancelled.
      EXPECT_THROW(runPermutationTest(test, design, distances, cross, observed, settings), AnalysisCancelled);
      WorkerGroup::failStartsFrom(0);
      EXPECT_GE(reported, 0);
      EXPECT_EQ(velmora::testing::threadsOnceSettledTo(threadsBefore), threadsBefore);
    }
  }
}

TEST(PermutationTest, NothingToTest) {
  const auto [design, distances, cross, layout, observed] = smallCase();
  PermutationSettings settings;
  // With no permutations the outcome is NaN. The formula alone would give (1 + 0) / (1 + 0) = 1,
  // which would read as a result.
  settings.permutations = 0;
  PermutationOutcome outcome = runPermutationTest(PermutationTest::phiST, design, distances, cross, observed, settings);
  EXPECT_EQ(outcome.permutations, 0);
  EXPECT_TRUE(std::isnan(outcome.pValue));

  // An undefined statistic (all distances zero) is not tested.
  const DistanceTriangle zero = testing::triangleOf(std::vector<std::vector<double>>(6, std::vector<double>(6, 0.0)));
  const std::vector<double> zeroCross = crossSums(design, zero, 1);
  const AmovaTable flat = amovaTable(amovaCoefficients(layout), sumsOfSquares(zeroCross, layout));
  // Permutations are asked for, so the 0 in the outcome comes from the undefined statistic and not
  // from the settings.
  settings.permutations = 99;
  outcome = runPermutationTest(PermutationTest::phiST, design, zero, zeroCross, flat, settings);
  EXPECT_EQ(outcome.permutations, 0);
  EXPECT_TRUE(std::isnan(outcome.pValue));
}

// The shuffles of the permutation tests: every arrangement about equally
// often (a wrong bound of a draw makes some rare or impossible), each a
// rearrangement of the values, the same for the same stream.
TEST(Shuffles, DealEveryArrangementAboutEquallyOften) {
  // For a partial shuffle only the drawn places make the arrangement: 2 of 4 gives 4! / 2! = 12. A
  // whole shuffle has count equal to size, so the same key and the same formula serve both.
  struct Case {
    const char* name;
    bool whole;         // shuffle; else partialShuffle of `count` places
    std::size_t size;
    std::size_t count;  // places whose values make the arrangement
    int arrangements;   // size! / (size - count)!
  };
  const Case cases[] = {
      {"shuffle of 1", true, 1, 1, 1},      {"shuffle of 2", true, 2, 2, 2},      {"shuffle of 4", true, 4, 4, 24},
      {"none of 4 drawn", false, 4, 0, 1},  {"1 of 4 drawn", false, 4, 1, 4},     {"2 of 4 drawn", false, 4, 2, 12},
      {"3 of 4 drawn", false, 4, 3, 24},    {"4 of 4 drawn", false, 4, 4, 24},    {"2 of 5 drawn", false, 5, 2, 20},
  };
  constexpr int perArrangement = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> original(c.size);
    // The values are distinct, so each order of them is a different key in the map.
    std::iota(original.begin(), original.end(), 10);
    std::map<std::vector<int32_t>, int> seen;
    // Scales with the number of arrangements so that each is expected 1000 times: 24 arrangements
    // take 24000 draws.
    const int draws = perArrangement * c.arrangements;
    for (int index = 0; index < draws; ++index) {
      // Each draw has a stream of its own, told apart by the last number. The seeds are fixed, so
      // the counts below are the same on each run and the test can't fail at random.
      RandomStream random(7, 3, static_cast<uint64_t>(index));
      std::vector<int32_t> values = original;
      if (c.whole) {
        shuffle(random, values.data(), values.size());
      } else {
        partialShuffle(random, values.data(), values.size(), c.count);
      }
      std::vector<int32_t> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(sorted, original) << "not a rearrangement at draw " << index;
      // Only the first count places enter the key, as the order a partial shuffle leaves in the
      // rest is no part of what was drawn. With a count of 0 the key is empty, which makes the
      // single arrangement expected.
      ++seen[std::vector<int32_t>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(c.count))];
    }
    // An arrangement that was never dealt has no entry in the map, so the loop below would miss
    // it. The number of entries catches it.
    EXPECT_EQ(static_cast<int>(seen.size()), c.arrangements);
    for (const auto& [drawn, times] : seen) {
      // About 5 standard deviations of a binomial count of mean 1000.
      EXPECT_NEAR(times, perArrangement, 160) << "an arrangement beginning " << (drawn.empty() ? -1 : drawn[0]);
    }
  }
}

TEST(Shuffles, TheSameStreamGivesTheSameArrangementAndAPartialShuffleKeepsTheRest) {
  std::vector<int32_t> first(50), second(50);
  std::iota(first.begin(), first.end(), 0);
  std::iota(second.begin(), second.end(), 0);
  RandomStream a(11, 2, 5), b(11, 2, 5);
  shuffle(a, first.data(), first.size());
  shuffle(b, second.data(), second.size());
  EXPECT_EQ(first, second);
  EXPECT_EQ(a.next(), b.next());  // and both drew as many numbers

  // Nothing to draw from: no number is taken from the stream.
  RandomStream untouched(11, 2, 6), fresh(11, 2, 6);
  std::vector<int32_t> one{4};
  // One value or none leaves nothing to choose. A number taken here anyway would shift whatever is
  // drawn later from the same stream.
  shuffle(untouched, one.data(), 1);
  shuffle(untouched, one.data(), 0);
  partialShuffle(untouched, one.data(), 1, 0);
  EXPECT_EQ(one, std::vector<int32_t>{4});
  EXPECT_EQ(untouched.next(), fresh.next());

  // The places after those drawn hold the values not drawn.
  std::vector<uint16_t> values(30);
  std::iota(values.begin(), values.end(), uint16_t{100});
  RandomStream random(3, 1, 0);
  // Draws 12 of 30 values, here of a 16-bit type where the tests above use 32 bits.
  partialShuffle(random, values.data(), values.size(), 12);
  std::vector<uint16_t> all = values;
  std::sort(all.begin(), all.end());
  // After sorting, the values must again be 100 to 129, so none was lost or doubled between the
  // drawn places and the rest.
  for (uint16_t v = 100; v < 130; ++v) EXPECT_EQ(all[v - 100], v);
  // The sorted list begins with 100 to 111 in order, the untouched start, so equality would mean
  // that the shuffle moved nothing there.
  EXPECT_NE(std::vector<uint16_t>(values.begin(), values.begin() + 12),
            std::vector<uint16_t>(all.begin(), all.begin() + 12));
}

// The margin is 1e-10 times the larger of 1 and the observed value's size: 1e-10 for 0.5, 1e-4 for
// 1e6 and 4e-7 for -4e3. It is subtracted for negative values too, so the threshold lies below the
// observed value whatever its sign. The cases stand one percent inside and outside it.
TEST(PermutationPValue, CountsTiesWithinTheToleranceAndAddsTheObservedArrangement) {
  struct Case {
    const char* name;
    double observed;
    double counted;    // a permuted value that counts against it
    double uncounted;  // one that does not
  };
  const Case cases[] = {
      {"zero: an absolute 1e-10", 0.0, -0.99e-10, -1.01e-10},
      {"small: an absolute 1e-10", 0.5, 0.5 - 0.99e-10, 0.5 - 1.01e-10},
      {"negative and small", -0.25, -0.25 - 0.99e-10, -0.25 - 1.01e-10},
      {"large: 1e-10 of it", 1e6, 1e6 - 0.99e-4, 1e6 - 1.01e-4},
      {"large and negative", -4e3, -4e3 - 3.96e-7, -4e3 - 4.04e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double threshold = tieThreshold(c.observed);
    // Strictly below even at 1e6, where neighbouring doubles lie about 1e-10 apart: a fixed margin
    // of 1e-10 could vanish in rounding there.
    EXPECT_LT(threshold, c.observed);
    EXPECT_GE(c.observed, threshold);
    EXPECT_GE(c.counted, threshold);
    EXPECT_LT(c.uncounted, threshold);
  }
  // A comparison with NaN is false, so no permuted value would count against an undefined
  // statistic.
  EXPECT_TRUE(std::isnan(tieThreshold(std::numeric_limits<double>::quiet_NaN())));

  struct PCase {
    int64_t atLeast;
    int64_t permutations;
    double p;
  };
  // Both counts grow by one for the observed arrangement: 4 of 9 gives 5/10, 2 of 99 gives 3/100,
  // and 0 of 999 gives 1/1000 and not 0. With 0 of 0 only the observed arrangement is left, hence
  // 1.
  const PCase pCases[] = {{0, 999, 0.001}, {999, 999, 1.0}, {4, 9, 0.5}, {0, 0, 1.0}, {2, 99, 0.03}};
  for (const PCase& c : pCases) {
    SCOPED_TRACE(std::to_string(c.atLeast) + " of " + std::to_string(c.permutations));
    EXPECT_DOUBLE_EQ(permutationPValue(c.atLeast, c.permutations), c.p);
  }
}

}  // namespace
}  // namespace velmora::amova
