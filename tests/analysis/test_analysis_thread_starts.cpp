// SPDX-License-Identifier: GPL-3.0-or-later
// Threads that cannot start, at each stage of the analysis in turn (reading
// the distance file, the cross sums, each permutation test): the distances,
// the table and the p-values of a fixed seed come out as when every thread
// starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runfiles/run_file_readers.h"
#include "analysis/amova/amova_report.h"
#include "analysis/jobs/amova_run.h"
#include "support/amova_test_support.h"
#include "base/worker_group.h"
#include "support/process_threads.h"

namespace velmora::amova {
namespace {

using testing::crlf;
using testing::TemporaryDirectory;
using velmora::testing::threadsOfThisProcess;
using velmora::testing::threadsOnceSettledTo;

constexpr int32_t fingerprintCount = 2400;

// A distance file of 2400 fingerprints, large enough (about 30 MB) to be
// read in three parts on three threads, and a design of 400 individuals in
// four populations of two regions, each population near a place of its own.
class FailingThreadStarts : public ::testing::Test {
 protected:
  FailingThreadStarts() {
    std::mt19937 random(31);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> x(fingerprintCount), y(fingerprintCount);
    for (int32_t f = 0; f < fingerprintCount; ++f) {
      const int32_t population = f / (fingerprintCount / 4);
      x[f] = population / 2 * 0.2 + noise(random);
      y[f] = population % 2 * 0.1 + noise(random);
    }
    std::string text;
    for (int32_t f = 1; f < fingerprintCount; ++f) text += std::to_string(f) + "  ";
    text += " " + std::to_string(fingerprintCount) + " \r\n";
    char value[32];
    for (int32_t b = 0; b < fingerprintCount; ++b) {
      for (int32_t a = 0; a < b; ++a) {
        const float d = static_cast<float>(10.0 * std::hypot(x[a] - x[b], y[a] - y[b]));
        text.append(value, static_cast<std::size_t>(std::snprintf(value, sizeof value, "%.7g  ", static_cast<double>(d))));
      }
      text += " 0 \r\n";
    }
    testing::writeFile(directory.file("dist"), text);
    testing::writeFile(directory.file("groups"), crlf({" 2 regions containing a total of 4 populations", " 1  2 ", " 3  4 "}));
    for (int32_t p = 0; p < 4; ++p) {
      std::vector<std::string> lines = {" 100 fingerprints in population " + std::to_string(p + 1) + " "};
      for (int32_t k = 0; k < 100; ++k) lines.push_back(std::to_string(p * (fingerprintCount / 4) + 6 * k + 1) + " 1");
      testing::writeFile(directory.file("pop" + std::to_string(p + 1) + ".pop"), crlf(lines));
    }
  }
  ~FailingThreadStarts() override { WorkerGroup::failStartsFrom(0); }

  // Returns the input read and analysed with 4 threads: the table from the
  // cross sums and the three permutation tests, the stages whose threads the
  // cases below count (the Euclidean check of a whole run is left out so that
  // the start numbers stay those of these stages).
  std::pair<AmovaInput, AmovaReport> analyse() {
    AmovaInput input = loadAmovaInput(directory.file("dist"), directory.file("groups"), directory.file("pop"), 4);
    PermutationSettings settings;
    settings.permutations = 199;
    settings.seed = 11;
    settings.threadCount = 4;
    const AmovaDesign& design = input.design;
    AmovaReport report;
    report.distancePath = directory.file("dist");
    report.fingerprintCount = input.distances.fingerprintCount();
    report.individualCount = design.individualCount;
    report.populationCount = static_cast<int64_t>(design.populations.size());
    report.regionCount = static_cast<int64_t>(design.regions.size());
    report.seed = settings.seed;
    const std::vector<double> cross = crossSums(design, input.distances, settings.threadCount);
    const AmovaLayout layout = layoutOf(design);
    report.table = amovaTable(amovaCoefficients(layout), sumsOfSquares(cross, layout));
    for (const auto& [name, test] : {std::pair{"Phi_ST", PermutationTest::phiST}, std::pair{"Phi_SC", PermutationTest::phiSC},
                                     std::pair{"Phi_CT", PermutationTest::phiCT}}) {
      StatisticTest result;
      result.name = name;
      result.value = statisticOf(test, report.table);
      result.outcome = runPermutationTest(test, design, input.distances, cross, report.table, settings);
      report.tests.push_back(result);
    }
    return {std::move(input), std::move(report)};
  }

  TemporaryDirectory directory;
};

TEST_F(FailingThreadStarts, EveryStageGivesTheUndisturbedResult) {
  const int threadsBefore = threadsOfThisProcess();
  const auto [undisturbedInput, undisturbed] = analyse();
  ASSERT_EQ(undisturbedInput.distances.fingerprintCount(), fingerprintCount);
  ASSERT_EQ(undisturbed.tests.size(), 3u);
  const std::string undisturbedText = formatReport(undisturbed);

  // With 4 threads, the starts come in this order: reading, line feeds
  // counted (1-2) and rows parsed (3-4), 3 parts on the calling thread and 2
  // helpers; the cross sums (5-7); then 4 threads for each permutation test,
  // Phi_ST (8-11), Phi_SC (12-15), Phi_CT (16-19).
  const struct {
    const char* name;
    int failFrom;
  } cases[] = {
      {"no thread starts anywhere", 1},
      {"the line feeds counted on two threads, the rest alone", 2},
      {"rows parsed on two threads of three", 4},
      {"reading done, the cross sums alone", 5},
      {"cross sums done, every permutation test alone", 8},
      {"Phi_ST on two threads of four", 10},
      {"Phi_SC on one thread of four", 13},
      {"Phi_CT on three threads of four", 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerGroup::failStartsFrom(c.failFrom);
    const auto [input, report] = analyse();
    WorkerGroup::failStartsFrom(0);
    ASSERT_EQ(input.distances.fingerprintCount(), fingerprintCount);
    EXPECT_EQ(std::memcmp(input.distances.row(0), undisturbedInput.distances.row(0),
                          undisturbedInput.distances.valueCount() * sizeof(float)),
              0);
    ASSERT_EQ(report.tests.size(), undisturbed.tests.size());
    for (std::size_t t = 0; t < report.tests.size(); ++t) {
      EXPECT_EQ(report.tests[t].outcome.atLeastObserved, undisturbed.tests[t].outcome.atLeastObserved)
          << report.tests[t].name;
      EXPECT_EQ(report.tests[t].outcome.pValue, undisturbed.tests[t].outcome.pValue) << report.tests[t].name;
    }
    EXPECT_EQ(formatReport(report), undisturbedText);
    EXPECT_EQ(threadsOnceSettledTo(threadsBefore), threadsBefore);
  }
}

}  // namespace
}  // namespace velmora::amova
