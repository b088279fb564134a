// SPDX-License-Identifier: GPL-3.0-or-later
// Pairwise Phi_PT: its permutation test against the exact permutation
// distribution of a small pair, p-values that depend neither on the thread
// count nor on the other pairs computed, pairs without a statistic, and a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stop_token>
#include <thread>
#include <vector>

#include "analysis/amova/amova_analysis.h"
#include "analysis/amova/pairwise_phi.h"
#include "support/amova_test_support.h"
#include "analyses_expected.h"

namespace velmora::amova {
namespace {

// Five fingerprints; population 1 holds 0, 0, 1, 2 and population 2 holds 2, 3, 4; population 3 holds 1, 4.
const std::vector<std::vector<double>> smallDistances = {
    {0, 3, 7, 9, 8}, {3, 0, 4, 8, 9}, {7, 4, 0, 5, 6}, {9, 8, 5, 0, 2}, {8, 9, 6, 2, 0}};
// One row per population, one column per fingerprint: 4, 3 and 2 individuals.
const std::vector<std::vector<int64_t>> smallCounts = {{2, 1, 1, 0, 0}, {0, 0, 1, 1, 1}, {0, 1, 0, 0, 1}};

AnalysisControl control(int threads) {
  AnalysisControl c;
  c.threadCount = threads;
  return c;
}

// Returns Phi_PT of the individuals with fingerprints `fingerprint` split by `inFirst`, from the definitions.
double naivePhi(const std::vector<int32_t>& fingerprint, const std::vector<bool>& inFirst) {
  // Sums the distances over ordered pairs, so a pair counts twice and the divisor is twice the
  // group size. Population 1 (0, 0, 1, 2) has 3 + 3 + 7 + 7 + 4 = 24 over unordered pairs, so 48 /
  // (2 * 4) = 6. The matrix values enter as they are, without squaring.
  auto ssd = [&](auto member) {
    double sum = 0.0;
    double size = 0.0;
    for (std::size_t i = 0; i < fingerprint.size(); ++i) {
      if (!member(i)) continue;
      size += 1.0;
      for (std::size_t j = 0; j < fingerprint.size(); ++j) {
        if (member(j)) sum += smallDistances[fingerprint[i]][fingerprint[j]];
      }
    }
    return sum / (2.0 * size);
  };
  const double n = static_cast<double>(fingerprint.size());
  const double first = static_cast<double>(std::count(inFirst.begin(), inFirst.end(), true));
  const double total = ssd([](std::size_t) { return true; });
  const double within =
      ssd([&](std::size_t i) { return inFirst[i]; }) + ssd([&](std::size_t i) { return !inFirst[i]; });
  // Two groups leave n - 2 degrees of freedom within, so a pair of single individuals would divide
  // by zero.
  const double msdWithin = within / (n - 2.0);
  const double n0 = 2.0 * first * (n - first) / n;
  // Two groups have one degree of freedom among them, so total - within is already the mean
  // square. For populations 1 and 2, total is 117 / 7 and within 6 + 13 / 3, so msdWithin is about
  // 2.067, n0 is 24 / 7, sigmaA about 1.258 and Phi_PT about 0.378.
  const double sigmaA = ((total - within) - msdWithin) / n0;
  return sigmaA / (sigmaA + msdWithin);
}

// Returns the share of all splits of the individuals of populations p and q (0-based) with Phi_PT >= the observed.
double exactP(std::size_t p, std::size_t q) {
  // Expands the counts to one entry per individual. Populations 1 and 2 give fingerprints 0, 0, 1,
  // 2, 2, 3, 4, the first four of them marked as inFirst.
  std::vector<int32_t> fingerprint;
  std::vector<bool> inFirst;
  for (std::size_t population : {p, q}) {
    for (std::size_t f = 0; f < smallCounts[population].size(); ++f) {
      for (int64_t c = 0; c < smallCounts[population][f]; ++c) {
        fingerprint.push_back(static_cast<int32_t>(f));
        inFirst.push_back(population == p);
      }
    }
  }
  const double observed = naivePhi(fingerprint, inFirst);
  // The slack lets splits that tie with the observed one count as ties even when rounding puts
  // them slightly below it.
  const double threshold = observed - 1e-10 * std::max(1.0, std::fabs(observed));
  std::vector<bool> split = inFirst;
  // std::next_permutation stops after the last arrangement in sorted order. inFirst has its true
  // values in front, which is that last one, so without the sort the loop would run once. Sorted,
  // it visits 7! / (4! 3!) = 35 splits for populations 1 and 2.
  std::sort(split.begin(), split.end());  // every distinct split once
  int64_t atLeast = 0;
  int64_t total = 0;
  do {
    ++total;
    if (naivePhi(fingerprint, split) >= threshold) ++atLeast;
  } while (std::next_permutation(split.begin(), split.end()));
  // The observed split is among those visited, so the share is above zero.
  return static_cast<double>(atLeast) / static_cast<double>(total);
}

struct SmallPairs {
  AmovaDesign design = testing::designOf(5, {smallCounts});
  DistanceTriangle distances = testing::triangleOf(smallDistances);
  // Points at the member distances, so the view must not outlive this object.
  AnalysisDistances view() const { return {&distances, nullptr}; }
};

TEST(PairwisePhi, AgreesWithTheExactPermutationDistribution) {
  const SmallPairs small;
  PairwiseSettings settings;
  settings.permutations = 40000;
  settings.seed = 31;
  const PairwiseResult result = pairwisePhiPT(small.design, small.view(), settings, control(4));
  ASSERT_EQ(result.pairs.size(), 3u);
  // Indices into smallCounts for exactP(), in the order in which the pairs are expected in the
  // result.
  const std::vector<std::pair<std::size_t, std::size_t>> places = {{0, 1}, {0, 2}, {1, 2}};
  for (std::size_t k = 0; k < places.size(); ++k) {
    const PairOutcome& pair = result.pairs[k];
    SCOPED_TRACE(std::to_string(pair.first) + "," + std::to_string(pair.second));
    const double exact = exactP(places[k].first, places[k].second);
    // The plain share of permutations is compared with the exact one; the p-value checked below
    // also counts the observed arrangement, hence its 1 and 40001.
    const double estimate = static_cast<double>(pair.test.atLeastObserved) / 40000.0;
    // Four standard errors: an exact share of 0.2 allows 4 * 0.002 = 0.008. The 1e-9 keeps a
    // margin when the share is 1 and the standard error is zero.
    EXPECT_NEAR(estimate, exact, 4.0 * std::sqrt(exact * (1.0 - exact) / 40000.0) + 1e-9) << "exact " << exact;
    EXPECT_GT(exact, 0.0);
    EXPECT_DOUBLE_EQ(pair.test.pValue, (1.0 + static_cast<double>(pair.test.atLeastObserved)) / 40001.0);
  }
}

TEST(PairwisePhi, SamePValuesWhateverTheThreadsAndTheOtherPairs) {
  const AmovaInput input = testing::loadSet("larger");
  const AnalysisDistances distances{&input.distances, nullptr};
  PairwiseSettings settings;
  settings.permutations = 199;
  settings.seed = 5;
  const PairwiseResult one = pairwisePhiPT(input.design, distances, settings, control(1));
  // Eleven populations make 11 * 10 / 2 = 55 pairs.
  ASSERT_EQ(one.pairs.size(), 55u);
  for (int threads : {2, 16}) {
    SCOPED_TRACE(threads);
    const PairwiseResult many = pairwisePhiPT(input.design, distances, settings, control(threads));
    for (std::size_t k = 0; k < one.pairs.size(); ++k) {
      // Compared without tolerance, so the thread count may not change even the last bit. A NaN
      // would fail here, since it equals nothing, so this data set must give a statistic for all
      // its pairs.
      EXPECT_EQ(many.pairs[k].phiPT, one.pairs[k].phiPT);
      EXPECT_EQ(many.pairs[k].test.atLeastObserved, one.pairs[k].test.atLeastObserved);
    }
  }
  // Pairs computed alone draw the same permutations.
  const PairwiseResult some = pairwisePhiPT(input.design, distances, settings, control(3), {{4, 9}, {1, 2}});
  ASSERT_EQ(some.pairs.size(), 2u);
  for (const PairOutcome& pair : some.pairs) {
    // Looks the pair up by its populations, not its place: the request names {4, 9} before {1, 2},
    // so matching counts show that the draws do not hang on the position in the list.
    const auto same = std::find_if(one.pairs.begin(), one.pairs.end(), [&](const PairOutcome& other) {
      return other.first == pair.first && other.second == pair.second;
    });
    ASSERT_NE(same, one.pairs.end());
    EXPECT_EQ(pair.test.atLeastObserved, same->test.atLeastObserved);
    EXPECT_EQ(pair.phiPT, same->phiPT);
  }
}

TEST(PairwisePhi, TheSeedChoosesThePermutations) {
  const SmallPairs small;
  PairwiseSettings settings;
  settings.permutations = 999;
  std::vector<int64_t> counts;
  for (uint64_t seed : {1u, 2u, 3u}) {
    settings.seed = seed;
    counts.push_back(pairwisePhiPT(small.design, small.view(), settings, control(2)).pairs[0].test.atLeastObserved);
  }
  // Two seeds may reach the same count by chance, so the test fails only when all three agree.
  EXPECT_FALSE(counts[0] == counts[1] && counts[1] == counts[2]);
}

TEST(PairwisePhi, PairsWithoutAStatisticAreNotTested) {
  // Populations of one individual each: no degrees of freedom within the pair.
  const AmovaDesign design = testing::designOf(3, {{{1, 0, 0}, {0, 1, 0}, {0, 2, 1}}});
  // The first pair has 2 individuals and 2 - 2 = 0 degrees of freedom within; the second has 1 + 3
  // = 4 individuals and 2 degrees, enough for a statistic.
  const DistanceTriangle distances = testing::triangleOf({{0, 2, 5}, {2, 0, 3}, {5, 3, 0}});
  PairwiseSettings settings;
  settings.permutations = 99;
  const PairwiseResult result = pairwisePhiPT(design, {&distances, nullptr}, settings, control(2));
  ASSERT_EQ(result.pairs.size(), 3u);
  EXPECT_TRUE(std::isnan(result.pairs[0].phiPT));
  // An untested pair reports 0 permutations, not the 99 asked for.
  EXPECT_EQ(result.pairs[0].test.permutations, 0);
  EXPECT_TRUE(std::isnan(result.pairs[0].test.pValue));
  EXPECT_FALSE(std::isnan(result.pairs[1].phiPT));
  EXPECT_EQ(result.pairs[1].test.permutations, 99);

  // Without permutations the statistic must still be computed, and be the same number as before.
  settings.permutations = 0;
  const PairwiseResult untested = pairwisePhiPT(design, {&distances, nullptr}, settings, control(2));
  EXPECT_EQ(untested.pairs[1].phiPT, result.pairs[1].phiPT);
  EXPECT_EQ(untested.pairs[1].test.permutations, 0);
  // A pair named with its larger population first is refused, not swapped.
  EXPECT_THROW(pairwisePhiPT(design, {&distances, nullptr}, settings, control(2), {{2, 1}}), std::invalid_argument);
}

TEST(PairwisePhi, StopsSoonWhenAskedTo) {
  const AmovaInput input = testing::loadSet("larger");
  PairwiseSettings settings;
  // Far more permutations than could finish before the stop, so the call can end in time only by
  // noticing it.
  settings.permutations = 100000000;
  std::stop_source stop;
  AnalysisControl c = control(4);
  c.stop = stop.get_token();
  // The stop comes from a second thread because pairwisePhiPT() blocks this one; the delay gives
  // the computation time to get under way.
  std::thread asker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(pairwisePhiPT(input.design, {&input.distances, nullptr}, settings, c), AnalysisCancelled);
  // EXPECT_THROW lets the test go on after a failure, so the join is still reached; destroying a
  // joinable std::thread would end the program.
  asker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace velmora::amova
