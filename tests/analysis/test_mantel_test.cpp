// SPDX-License-Identifier: GPL-3.0-or-later
// The Mantel test itself: r, Spearman's r and the partial r against R's
// vegan, the least-squares line against lm(), p-values against the exact
// distribution of a five-population design (all 120 permutations), and the
// test's habits: thread count, seeds, number types, constant matrices,
// permuted values kept, stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/mantel/coordinates.h"
#include "analysis/mantel/correlation.h"
#include "analysis/mantel/mantel_analysis.h"
#include "analysis/mantel/matrix_file.h"
#include "analysis/mantel/ranks.h"
#include "mantel_test_support.h"

namespace velmora::mantel {
namespace {

using testing::populations;

const std::string dataDir = VELMORA_SOURCE_DIR "/tests/data/mantel";
const std::string expectedPath = VELMORA_AMOVA_EXPECTED_DIR "/mantel_expected.tsv";

std::map<std::string, double> readExpected() {
  std::map<std::string, double> figures;
  std::ifstream in(expectedPath);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    double value = 0;
    fields >> name >> value;
    figures[name] = value;
  }
  return figures;
}

// The eight populations of the reference data: genetic, km and control distances.
struct Reference {
  PairMatrix genetic, km, logKm, control;
};

Reference reference() {
  Reference data;
  const MantelItems items = populations({1, 2, 3, 4, 5, 6, 7, 8});
  std::vector<std::string> notes;
  data.genetic = pairsOf(readMatrixFile(dataDir + "/genetic.csv"), items, notes);
  data.control = pairsOf(readMatrixFile(dataDir + "/control.csv"), items, notes);
  const std::vector<Point> places = placesOf(readCoordinatesFile(dataDir + "/coordinates.csv", false), items, notes);
  data.km = geographicDistances(places, Geography::km, items, AnalysisControl{});
  data.logKm = geographicDistances(places, Geography::logKm, items, AnalysisControl{});
  return data;
}

TEST(MantelTest, FiguresOfVegan) {
  const std::map<std::string, double> expected = readExpected();
  ASSERT_EQ(expected.size(), 12u) << expectedPath;
  const Reference data = reference();
  EXPECT_NEAR(data.km.at(0, 1), expected.at("km_1_2"), 1e-9);
  EXPECT_NEAR(data.km.at(2, 6), expected.at("km_3_7"), 1e-9);
  struct Case {
    const char* name;
    const PairMatrix& geographic;
    const PairMatrix* control;
    Method method;
  } cases[] = {
      {"pearson_km", data.km, nullptr, Method::pearson},
      {"spearman_km", data.km, nullptr, Method::spearman},
      {"pearson_log_km", data.logKm, nullptr, Method::pearson},
      {"spearman_log_km", data.logKm, nullptr, Method::spearman},
      {"partial_pearson_km", data.km, &data.control, Method::pearson},
      {"partial_spearman_km", data.km, &data.control, Method::spearman},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MantelSettings settings;
    settings.method = c.method;
    settings.permutations = 99;
    const MantelOutcome outcome = mantelTest(data.genetic, c.geographic, c.control, settings, AnalysisControl{});
    EXPECT_NEAR(outcome.r, expected.at(c.name), 1e-12);
    // The permutations compare with the same r as their own sums give it.
    EXPECT_NEAR(outcome.test.statistic, outcome.r, 1e-12);
    EXPECT_EQ(outcome.test.permutations, 99);
    // The line is of the values, whatever the method and the control.
    const std::string line = c.geographic.values() == data.km.values() ? "_km" : "_log_km";
    EXPECT_NEAR(outcome.line.slope, expected.at("slope" + line), 1e-12 * std::fabs(expected.at("slope" + line)));
    EXPECT_NEAR(outcome.line.intercept, expected.at("intercept" + line), 1e-12);
  }
}

// Returns the pairs of the symmetric matrix `full`.
PairMatrix pairsOfMatrix(const std::vector<std::vector<double>>& full) {
  PairMatrix pairs(full.size());
  for (std::size_t i = 0; i < full.size(); ++i) {
    for (std::size_t j = i + 1; j < full.size(); ++j) pairs.at(i, j) = full[i][j];
  }
  return pairs;
}

// Returns `pairs` with the rows and columns of its items permuted by `order`.
PairMatrix permuted(const PairMatrix& pairs, const std::vector<std::size_t>& order) {
  PairMatrix result(pairs.itemCount());
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (std::size_t j = i + 1; j < order.size(); ++j) result.at(i, j) = pairs.at(order[i], order[j]);
  }
  return result;
}

// Returns the statistic of the test straight from its definition.
double statisticOf(const PairMatrix& x, const PairMatrix& y, const PairMatrix* z) {
  const double rxy = pearsonCorrelation(x.values(), y.values());
  if (!z) return rxy;
  return partialCorrelation(rxy, pearsonCorrelation(x.values(), z->values()),
                            pearsonCorrelation(y.values(), z->values()));
}

// Returns the exact p of the test: the share of all n! arrangements of x
// whose statistic is at least the observed one.
double exactP(const PairMatrix& x, const PairMatrix& y, const PairMatrix* z) {
  const double observed = statisticOf(x, y, z);
  std::vector<std::size_t> order(x.itemCount());
  std::iota(order.begin(), order.end(), 0u);
  int64_t atLeast = 0, all = 0;
  do {
    ++all;
    if (statisticOf(permuted(x, order), y, z) >= observed - 1e-10 * std::max(1.0, std::fabs(observed))) ++atLeast;
  } while (std::next_permutation(order.begin(), order.end()));
  return static_cast<double>(atLeast) / static_cast<double>(all);
}

// Five populations; 4 and 5 alike in both matrices, so that swapping them
// ties with the observed r exactly, as clones at one place do.
struct FivePopulations {
  PairMatrix genetic = pairsOfMatrix({{0, 0.31, 0.12, 0.45, 0.45},
                                      {0.31, 0, 0.28, 0.22, 0.22},
                                      {0.12, 0.28, 0, 0.40, 0.40},
                                      {0.45, 0.22, 0.40, 0, 0},
                                      {0.45, 0.22, 0.40, 0, 0}});
  PairMatrix geographic = pairsOfMatrix({{0, 194, 116, 122, 122},
                                         {194, 0, 151, 179, 179},
                                         {116, 151, 0, 28, 28},
                                         {122, 179, 28, 0, 0},
                                         {122, 179, 28, 0, 0}});
  PairMatrix third = pairsOfMatrix({{0, 3, 1, 2, 5},  //
                                    {3, 0, 4, 1, 2},
                                    {1, 4, 0, 6, 3},
                                    {2, 1, 6, 0, 2},
                                    {5, 2, 3, 2, 0}});
};

TEST(MantelTest, PValuesConvergeToTheExactFractionOfAllPermutations) {
  const FivePopulations five;
  PairMatrix geneticRanks(5), geographicRanks(5);
  geneticRanks.values() = doubledRanks(five.genetic.values(), AnalysisControl{});
  geographicRanks.values() = doubledRanks(five.geographic.values(), AnalysisControl{});
  struct Case {
    const char* name;
    Method method;
    const PairMatrix* third;
    double exact;
  } cases[] = {
      {"pearson", Method::pearson, nullptr, exactP(five.genetic, five.geographic, nullptr)},
      {"spearman", Method::spearman, nullptr, exactP(geneticRanks, geographicRanks, nullptr)},
      {"partial", Method::pearson, &five.third, exactP(five.genetic, five.geographic, &five.third)},
  };
  constexpr int64_t permutations = 200000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A p that permutations could miss either way, with the ties of 4 and 5 among the 120.
    EXPECT_GT(c.exact, 0.05);
    EXPECT_LT(c.exact, 0.5);
    EXPECT_EQ(std::fmod(c.exact * 120.0, 2.0), 0.0);
    MantelSettings settings;
    settings.method = c.method;
    settings.permutations = permutations;
    settings.seed = 11;
    AnalysisControl control;
    control.threadCount = 4;
    const MantelOutcome outcome = mantelTest(five.genetic, five.geographic, c.third, settings, control);
    ASSERT_EQ(outcome.test.permutations, permutations);
    // (1 + #)/(1 + N) within five standard errors of the exact fraction.
    const double spread = std::sqrt(c.exact * (1.0 - c.exact) / permutations);
    EXPECT_NEAR(outcome.test.pValue, c.exact, 5.0 * spread + 1.0 / permutations);
    EXPECT_EQ(outcome.test.pValue, static_cast<double>(1 + outcome.test.atLeastObserved) / (1.0 + permutations));
  }
}

TEST(MantelTest, TheSameSeedGivesTheSameTestOnAnyNumberOfThreads) {
  const Reference data = reference();
  MantelSettings settings;
  settings.permutations = 4999;
  settings.seed = 5;
  settings.keptPermutedValues = 300;
  std::vector<MantelOutcome> outcomes;
  for (const int threads : {1, 3, 8}) {
    AnalysisControl control;
    control.threadCount = threads;
    outcomes.push_back(mantelTest(data.genetic, data.logKm, &data.control, settings, control));
  }
  for (const MantelOutcome& outcome : outcomes) {
    EXPECT_EQ(outcome.test.atLeastObserved, outcomes[0].test.atLeastObserved);
    EXPECT_EQ(outcome.test.permutedValues, outcomes[0].test.permutedValues);
  }
  ASSERT_EQ(outcomes[0].test.permutedValues.size(), 300u);
  for (const double value : outcomes[0].test.permutedValues) {
    EXPECT_GE(value, -1.0);
    EXPECT_LE(value, 1.0);
  }
  settings.seed = 6;
  const MantelOutcome other = mantelTest(data.genetic, data.logKm, &data.control, settings, AnalysisControl{});
  EXPECT_NE(other.test.permutedValues, outcomes[0].test.permutedValues);
  // As many kept as there are permutations, at most.
  settings.permutations = 40;
  EXPECT_EQ(mantelTest(data.genetic, data.km, nullptr, settings, AnalysisControl{}).test.permutedValues.size(), 40u);
}

TEST(MantelTest, TheNumberTypeOfTheGeneticValuesDoesNotChangeTheTest) {
  // The permutations keep the genetic matrix as whole numbers in a byte or
  // 16 bits, as places in a table of at most 256 distinct values, or else as
  // floats, 32-bit whole numbers or doubles: the same test whatever the
  // values are shifted or scaled to. 400 populations have 79800 pairs.
  const std::size_t n = 400;
  PairMatrix geographic(n);
  std::vector<double> base(geographic.pairCount());
  for (std::size_t k = 0; k < base.size(); ++k) {
    base[k] = static_cast<double>((k * 7919) % base.size());  // every pair its own value
    geographic.values()[k] = static_cast<double>((k * 104729) % 997) + 0.25 * static_cast<double>(k % 3) + base[k] / 4e3;
  }
  const auto transformed = [&](double scale, double shift, std::size_t distinct) {
    PairMatrix pairs(n);
    for (std::size_t k = 0; k < base.size(); ++k) {
      pairs.values()[k] = std::fmod(base[k], static_cast<double>(distinct)) * scale + shift;
    }
    return pairs;
  };
  MantelSettings settings;
  settings.permutations = 1000;
  settings.keptPermutedValues = 100;
  struct Case {
    const char* name;
    std::size_t distinct;
    double scale, shift;
  } cases[] = {
      {"a byte", 200, 1, 0},        {"a table, thirds", 200, 1, 1.0 / 3.0},
      {"16 bits", 60000, 1, 0},     {"60000 thirds", 60000, 1, 1.0 / 3.0},
      {"32-bit whole numbers", 79800, 1001, 33554432},
      {"doubles", 79800, 1, 1.0 / 3.0},
  };
  for (const std::size_t distinct : {std::size_t{200}, std::size_t{60000}, std::size_t{79800}}) {
    // Halves: in a table, or floats.
    const MantelOutcome reference = mantelTest(transformed(1, 0.5, distinct), geographic, nullptr, settings, AnalysisControl{});
    for (const Case& c : cases) {
      if (c.distinct != distinct) continue;
      SCOPED_TRACE(c.name);
      const MantelOutcome other =
          mantelTest(transformed(c.scale, c.shift, distinct), geographic, nullptr, settings, AnalysisControl{});
      EXPECT_NEAR(other.r, reference.r, 1e-12);
      EXPECT_EQ(other.test.atLeastObserved, reference.test.atLeastObserved);
      for (std::size_t k = 0; k < 100; ++k) {
        EXPECT_NEAR(other.test.permutedValues[k], reference.test.permutedValues[k], 1e-12);
      }
    }
  }
}

TEST(MantelTest, AConstantMatrixLeavesRAndPUndefined) {
  const FivePopulations five;
  const PairMatrix constant(5, 0.25);
  MantelSettings settings;
  settings.permutations = 99;
  struct Case {
    const char* name;
    const PairMatrix& genetic;
    const PairMatrix& geographic;
    const PairMatrix* third;
    bool lineDefined;
    std::string note;
  } cases[] = {
      {"genetic", constant, five.geographic, nullptr, false,
       "Note: the genetic distances of all pairs are equal, so r, p and the least-squares line are undefined (NA)."},
      {"geographic", five.genetic, constant, nullptr, false,
       "Note: the geographic distances of all pairs are equal, so r, p and the least-squares line are undefined (NA)."},
      {"control", five.genetic, five.geographic, &constant, true,
       "Note: the control distances of all pairs are equal, so the partial r and p are undefined (NA)."},
      {"control as the geographic", five.genetic, five.geographic, &five.geographic, true,
       "Note: the control distances correlate perfectly with the genetic or the geographic ones, so the partial r "
       "and p are undefined (NA)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MantelOutcome outcome = mantelTest(c.genetic, c.geographic, c.third, settings, AnalysisControl{});
    EXPECT_TRUE(std::isnan(outcome.r));
    EXPECT_EQ(outcome.test.permutations, 0);
    EXPECT_TRUE(std::isnan(outcome.test.pValue));
    EXPECT_EQ(std::isnan(outcome.line.slope), !c.lineDefined);
    EXPECT_EQ(outcome.notes, std::vector<std::string>{c.note});
  }
}

TEST(MantelTest, NoPermutationsGiveRWithoutATest) {
  const Reference data = reference();
  MantelSettings settings;
  settings.permutations = 0;
  const MantelOutcome outcome = mantelTest(data.genetic, data.km, nullptr, settings, AnalysisControl{});
  EXPECT_NEAR(outcome.r, readExpected().at("pearson_km"), 1e-12);
  EXPECT_EQ(outcome.test.permutations, 0);
  EXPECT_TRUE(std::isnan(outcome.test.pValue));
  EXPECT_TRUE(outcome.notes.empty());
}

TEST(MantelTest, AStopEndsThePermutations) {
  // 400 items: a permutation takes a while, so the stop is seen within one.
  const std::size_t n = 400;
  PairMatrix genetic(n), geographic(n);
  for (std::size_t k = 0; k < genetic.pairCount(); ++k) {
    genetic.values()[k] = static_cast<double>((k * 7919) % 1013);
    geographic.values()[k] = static_cast<double>((k * 104729) % 997) + 0.5;
  }
  std::stop_source stop;
  AnalysisControl control;
  control.threadCount = 2;
  control.stop = stop.get_token();
  int64_t seen = 0;
  control.progress = [&](const std::string& stage, int64_t done, int64_t) {
    if (stage == "Mantel permutations" && done > 0) stop.request_stop();
    seen = done;
  };
  MantelSettings settings;
  settings.permutations = 1000000;
  EXPECT_THROW(mantelTest(genetic, geographic, nullptr, settings, control), AnalysisCancelled);
  EXPECT_LT(seen, settings.permutations);
}

// The correlations of a test are those of its matrices, or of their ranks,
// each computed from that matrix's own spread: r, the correlations of a
// partial r and the line are the very numbers of the correlations computed
// on their own, bit for bit.
TEST(MantelTest, EachCorrelationIsThatOfItsOwnMatricesToTheLastBit) {
  const Reference data = reference();
  // A control with another mean and spread than the others, so that one's
  // spread taken for another's shows.
  PairMatrix shifted(data.control.itemCount());
  for (std::size_t k = 0; k < shifted.pairCount(); ++k) shifted.values()[k] = 40.0 + 3.0 * data.control.values()[k];
  struct Case {
    const char* name;
    const PairMatrix& geographic;
    const PairMatrix* control;
    Method method;
  } cases[] = {
      {"pearson", data.km, nullptr, Method::pearson},
      {"spearman", data.logKm, nullptr, Method::spearman},
      {"partial pearson", data.km, &shifted, Method::pearson},
      {"partial spearman", data.logKm, &shifted, Method::spearman},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MantelSettings settings;
    settings.method = c.method;
    settings.permutations = 0;
    const MantelOutcome outcome = mantelTest(data.genetic, c.geographic, c.control, settings, AnalysisControl{});
    const bool ranked = c.method == Method::spearman;
    const auto correlated = [&](const PairMatrix& pairs) {
      return ranked ? doubledRanks(pairs.values(), AnalysisControl{}) : pairs.values();
    };
    const std::vector<double> x = correlated(data.genetic);
    const std::vector<double> y = correlated(c.geographic);
    const double rxy = pearsonCorrelation(x, y);
    EXPECT_EQ(pearsonCorrelation(x, spreadOf(x), y, spreadOf(y)), rxy);
    if (c.control) {
      const std::vector<double> z = correlated(*c.control);
      EXPECT_EQ(outcome.rGeneticGeographic, rxy);
      EXPECT_EQ(outcome.rGeneticControl, pearsonCorrelation(x, z));
      EXPECT_EQ(outcome.rGeographicControl, pearsonCorrelation(y, z));
      EXPECT_EQ(outcome.r, partialCorrelation(rxy, pearsonCorrelation(x, z), pearsonCorrelation(y, z)));
    } else {
      EXPECT_EQ(outcome.r, rxy);
    }
    // The line of genetic on geographic values, from the definitions.
    const std::vector<double>& gx = c.geographic.values();
    const std::vector<double>& gy = data.genetic.values();
    const double mx = std::accumulate(gx.begin(), gx.end(), 0.0) / static_cast<double>(gx.size());
    const double my = std::accumulate(gy.begin(), gy.end(), 0.0) / static_cast<double>(gy.size());
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t k = 0; k < gx.size(); ++k) {
      sxy += (gx[k] - mx) * (gy[k] - my);
      sxx += (gx[k] - mx) * (gx[k] - mx);
    }
    EXPECT_NEAR(outcome.line.slope, sxy / sxx, 1e-12 * std::fabs(sxy / sxx));
    EXPECT_NEAR(outcome.line.intercept, my - sxy / sxx * mx, 1e-12 * std::max(1.0, std::fabs(my)));
  }
}

}  // namespace
}  // namespace velmora::mantel
