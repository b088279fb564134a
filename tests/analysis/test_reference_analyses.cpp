// SPDX-License-Identifier: GPL-3.0-or-later
// The analyses beyond the AMOVA table against the figures of R's ade4
// (expected/analyses_expected.tsv): the Euclidean check on each of its
// solver paths, pairwise Phi_PT, the clone-corrected AMOVA, the Cailliez and
// Lingoes corrections, and the weighted PCoA on its dense and iterative paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stop_token>
#include <map>
#include <string>
#include <vector>

#include "analysis/amova/amova_analysis.h"
#include "analysis/jobs/amova_run.h"
#include "analysis/amova/clone_correction.h"
#include "analysis/euclidean/distance_correction.h"
#include "analysis/euclidean/euclidean_check.h"
#include "analysis/amova/pairwise_phi.h"
#include "analysis/pcoa/pcoa.h"
#include "analyses_expected.h"

namespace velmora::amova {
namespace {

using testing::ExpectedLine;
using testing::expectedOf;
using testing::expectRelative;
using testing::loadSet;

// Checks the analyses' results against reference lines, which a function-local static reads once
// and the comparison tests then share. Those tests pick lines by kind and set, load the set, run
// one analysis and compare the parsed fields with it, so the position of a field in its line
// carries its meaning. Counts are often asserted first, because a loop over too few lines would
// pass unnoticed. Two further tests need no reference lines: one asks for a stop at each stage an
// analysis reports, the other compares runs with and without kept permuted values.
const std::vector<ExpectedLine>& expected() {
  static const std::vector<ExpectedLine> lines = testing::readAnalysesExpected();
  return lines;
}

// Four threads unless a test asks otherwise. The test of the kept values passes 3 for one of its
// runs, so its equal p-values also show that they do not hang on the thread count.
AnalysisControl control(int threads = 4) {
  AnalysisControl c;
  c.threadCount = threads;
  return c;
}

// Expects the rows and statistics of `kind` for `set` to equal `report`'s.
void expectTable(const AmovaReport& report, const std::string& kind, const std::string& set) {
  const AmovaTable& table = report.table;
  // Keyed by the labels of the reference lines. The among-populations row has a different label in
  // each design, so a line with the other design's label makes at() throw below and fails the
  // test.
  const std::map<std::string, const AmovaRow*> rows = {
      {"Among regions", &table.amongRegions},
      {table.threeLevel ? "Among populations within regions" : "Among populations", &table.amongPopulations},
      {"Within populations", &table.withinPopulations},
      {"Total", &table.total}};
  const std::vector<ExpectedLine> want = expectedOf(expected(), kind + "_row", set);
  // A table without regions has no "Among regions" line, hence 3 instead of 4. A failed ASSERT
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(want.size(), table.threeLevel ? 4u : 3u);
  for (const ExpectedLine& line : want) {
    SCOPED_TRACE(line.fields[0]);
    const AmovaRow& row = *rows.at(line.fields[0]);
    EXPECT_EQ(row.df, std::stoll(line.fields[1]));
    expectRelative(row.ssd, std::stod(line.fields[2]), "ssd");
    expectRelative(row.msd, std::stod(line.fields[3]), "msd");
    expectRelative(row.sigma2, std::stod(line.fields[4]), "sigma2");
    expectRelative(row.percent, std::stod(line.fields[5]), "percent");
  }
  const std::map<std::string, double> statistics = {
      {"Phi_ST", table.phiST}, {"Phi_SC", table.phiSC}, {"Phi_CT", table.phiCT}};
  // Walks the lines the reference holds, not the map, so phiSC and phiCT are looked at only where
  // a line names them.
  for (const ExpectedLine& line : expectedOf(expected(), kind + "_stat", set)) {
    expectRelative(statistics.at(line.fields[0]), std::stod(line.fields[1]), line.fields[0]);
  }
}

// Expects the pairs of `kind` for `set` to equal `result`'s Phi_PT, pair by pair.
void expectPairs(const PairwiseResult& result, const std::string& kind, const std::string& set) {
  const std::vector<ExpectedLine> want = expectedOf(expected(), kind, set);
  // The loop below indexes the result by the position of the reference line, so the sizes must
  // agree before it starts, and the pairs must come in the same order.
  ASSERT_EQ(result.pairs.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].fields[0] + "," + want[i].fields[1]);
    EXPECT_EQ(result.pairs[i].first, std::stoi(want[i].fields[0]));
    EXPECT_EQ(result.pairs[i].second, std::stoi(want[i].fields[1]));
    expectRelative(result.pairs[i].phiPT, std::stod(want[i].fields[2]), "Phi_PT");
  }
}

struct CheckPath {
  const char* name;
  EuclideanSettings settings;
};

TEST(ReferenceAnalyses, EuclideanCheckOnEachPath) {
  EuclideanSettings dense;
  EuclideanSettings factorization;
  // A dense limit of 0 keeps every set off the dense path, however small it is; the iterative
  // settings below also set the exact limit to 0 to get past the factorization.
  factorization.denseLimit = 0;
  factorization.needSmallest = true;
  EuclideanSettings iterative;
  iterative.denseLimit = 0;
  iterative.exactLimit = 0;
  const std::vector<CheckPath> paths = {{"dense", dense}, {"factorization", factorization}, {"iterative", iterative}};
  // The loop goes over the lines, so a set without one would be skipped silently; this demands as
  // many lines as there are sets.
  ASSERT_EQ(expectedOf(expected(), "euclid").size(), testing::referenceSets().size());
  for (const ExpectedLine& line : expectedOf(expected(), "euclid")) {
    const AmovaInput input = loadSet(line.set);
    const double smallest = std::stod(line.fields[0]);
    const double largest = std::stod(line.fields[1]);
    // The third field is a number judged by the library's own threshold, so the expected verdict
    // follows that constant if it changes.
    const bool euclidean = std::stod(line.fields[2]) >= euclideanThreshold;
    for (const CheckPath& path : paths) {
      SCOPED_TRACE(line.set + ", " + path.name);
      const EuclideanCheck check = checkEuclidean(input.distances, control(), path.settings);
      expectRelative(check.largest, largest, "largest");
      if (check.exact) {
        // Eigenvalues near 0 are known to rounding of the largest only.
        expectRelative(check.smallest, smallest, "smallest", largest);
        EXPECT_EQ(check.verdict, euclidean ? EuclideanVerdict::euclidean : EuclideanVerdict::notEuclidean);
      } else {
        // A Ritz value is never below the smallest eigenvalue.
        EXPECT_GE(check.smallest, smallest - 1e-9 * largest);
        // A negative Ritz value proves a negative eigenvalue, but finding none proves nothing. The
        // inexact path may therefore answer notEuclidean outright, while its best other answer is
        // noNegativeFound.
        EXPECT_EQ(check.verdict, euclidean ? EuclideanVerdict::noNegativeFound : EuclideanVerdict::notEuclidean);
      }
      // The note must be empty exactly for the Euclidean sets, on the inexact path too, where the
      // verdict is only noNegativeFound.
      EXPECT_EQ(euclideanNote(check).empty(), euclidean);
    }
  }
}

TEST(ReferenceAnalyses, PairwisePhiPT) {
  for (const std::string& set : testing::referenceSets()) {
    // The Phi_PT of this set are compared after the Lingoes correction instead, in
    // CailliezAndLingoesCorrections.
    if (set == "non_euclidean") continue;
    SCOPED_TRACE(set);
    const AmovaInput input = loadSet(set);
    PairwiseSettings settings;
    // Phi_PT itself comes from the distances alone; permutations would only add a p-value, which
    // is not compared here.
    settings.permutations = 0;
    expectPairs(pairwisePhiPT(input.design, {&input.distances, nullptr}, settings, control()), "pairwise", set);
  }
}

TEST(ReferenceAnalyses, CloneCorrection) {
  AnalysisOptions options;
  options.permutations = 0;
  options.cloneCorrect = true;
  for (const std::string& set : testing::referenceSets()) {
    if (set == "non_euclidean") continue;
    SCOPED_TRACE(set);
    const AmovaInput input = loadSet(set);
    const AmovaReport report = runAmova(input, "dist", options, control());
    expectTable(report, "clone", set);
    // The count is worked out a second time from the design, so the report must state the size
    // after the correction and not that of the input.
    EXPECT_EQ(report.individualCount, cloneCorrected(input.design).individualCount);
    // The note has to name both sizes: if 12 of 20 individuals remain, it must contain "12
    // individuals instead of 20".
    EXPECT_NE(report.cloneCorrection.find(std::to_string(report.individualCount) + " individuals instead of " +
                                          std::to_string(input.design.individualCount)),
              std::string::npos)
        << report.cloneCorrection;
  }
  const AmovaInput clonal = loadSet("clonal");
  // The options still ask for clone correction, so these pairs are compared with the lines of kind
  // "pairwise_clone".
  expectPairs(runPairwise(clonal, "dist", options, control()).result, "pairwise_clone", "clonal");
}

TEST(ReferenceAnalyses, CailliezAndLingoesCorrections) {
  const AmovaInput input = loadSet("non_euclidean");
  const std::vector<ExpectedLine> lingoes = expectedOf(expected(), "lingoes", "non_euclidean");
  const std::vector<ExpectedLine> cailliez = expectedOf(expected(), "cailliez", "non_euclidean");
  // Each constant is read from element 0 below, so there must be exactly one line of each kind.
  ASSERT_EQ(lingoes.size(), 1u);
  ASSERT_EQ(cailliez.size(), 1u);
  AnalysisOptions options;
  options.permutations = 0;

  options.correction = DistanceCorrection::lingoes;
  AmovaReport report = runAmova(input, "dist", options, control());
  expectTable(report, "lingoes", "non_euclidean");
  expectPairs(runPairwise(input, "dist", options, control()).result, "pairwise_lingoes", "non_euclidean");
  // The constant is read from the prepared input, which is made here from the same input and
  // options as the two runs above.
  const PreparedInput prepared = prepareInput(input, options, control());
  expectRelative(prepared.corrected.constant, std::stod(lingoes[0].fields[0]), "Lingoes constant");
  EXPECT_NE(report.distanceCorrection.find("Lingoes"), std::string::npos);

  options.correction = DistanceCorrection::cailliez;
  report = runAmova(input, "dist", options, control());
  expectTable(report, "cailliez", "non_euclidean");
  EXPECT_NE(report.distanceCorrection.find("Cailliez"), std::string::npos);
  // The constant by the dense 2F x 2F matrix, by Arnoldi's method and by bisection.
  for (const auto& [denseLimit, restarts] : {std::pair{200, 30}, std::pair{0, 30}, std::pair{0, 0}}) {
    SCOPED_TRACE(std::to_string(denseLimit) + ", " + std::to_string(restarts));
    CorrectionSettings settings;
    settings.cailliezDenseLimit = denseLimit;
    settings.cailliezRestarts = restarts;
    expectRelative(cailliezConstant(input.distances, control(), settings), std::stod(cailliez[0].fields[0]),
                   "Cailliez constant");
  }
  // Corrected distances are Euclidean.
  for (const DistanceCorrection kind : {DistanceCorrection::lingoes, DistanceCorrection::cailliez}) {
    options.correction = kind;
    const PreparedInput corrected = prepareInput(input, options, control());
    // Only the exact verdict will do here: noNegativeFound would fail the test, as it leaves open
    // whether a negative eigenvalue remains.
    EXPECT_EQ(checkEuclidean(corrected.corrected.rounded, control()).verdict, EuclideanVerdict::euclidean)
        << correctionName(kind);
  }
}

TEST(ReferenceAnalyses, WeightedPcoaOnBothPaths) {
  for (const std::string& set : testing::referenceSets()) {
    const AmovaInput input = loadSet(set);
    const std::vector<ExpectedLine> eigenvalues = expectedOf(expected(), "pcoa_eig", set);
    const std::vector<ExpectedLine> traces = expectedOf(expected(), "pcoa_trace", set);
    ASSERT_EQ(traces.size(), 1u);
    // The axes count from 1 in the reference and from 0 in the result, so k = 0 is looked up as
    // axis 1.
    std::map<std::pair<int, int>, double> coordinates;  // (fingerprint, axis) -> R's coordinate
    for (const ExpectedLine& line : expectedOf(expected(), "pcoa_coord", set)) {
      coordinates[{std::stoi(line.fields[0]), std::stoi(line.fields[1])}] = std::stod(line.fields[2]);
    }
    for (int32_t denseLimit : {500, 0}) {
      SCOPED_TRACE(set + (denseLimit == 0 ? ", iterative" : ", dense"));
      PcoaSettings settings;
      settings.denseLimit = denseLimit;
      const PcoaResult result = principalCoordinates(input, control(), settings);
      expectRelative(result.trace, std::stod(traces[0].fields[0]), "trace");
      // Must stop the test on a mismatch, since the loop reads both lists by the same index.
      ASSERT_EQ(result.axisCount(), eigenvalues.size());
      for (std::size_t k = 0; k < result.axisCount(); ++k) {
        SCOPED_TRACE("axis " + std::to_string(k + 1));
        expectRelative(result.eigenvalues[k], std::stod(eigenvalues[k].fields[1]), "eigenvalue");
        // Equal up to the sign of the axis, judged on the largest coordinate.
        double scale = 0.0;
        // The sign of an eigenvector is arbitrary. It is taken where the reference is largest, as
        // rounding could flip it near 0. With reference -0.5, 0.2 and result 0.5, -0.2, the first
        // coordinate sets scale 0.5 and sign -1, the second is smaller and changes nothing, and
        // both then agree.
        double sign = 1.0;
        for (std::size_t f = 0; f < result.fingerprints.size(); ++f) {
          const double want = coordinates.at({result.fingerprints[f].number, static_cast<int>(k) + 1});
          if (std::fabs(want) > scale) {
            scale = std::fabs(want);
            sign = (want > 0) == (result.coordinate(f, k) > 0) ? 1.0 : -1.0;
          }
        }
        for (std::size_t f = 0; f < result.fingerprints.size(); ++f) {
          const double want = coordinates.at({result.fingerprints[f].number, static_cast<int>(k) + 1});
          // The largest coordinate of the axis goes along as the scale, because a coordinate near
          // 0 has no useful relative error of its own.
          expectRelative(sign * result.coordinate(f, k), want,
                         "fingerprint " + std::to_string(result.fingerprints[f].number), scale);
        }
      }
    }
  }
}

// Runs `analysis` once, expecting it to report `expectedStages`, then once per
// stage with a stop asked as that stage reports; expects each of those runs to
// end as cancelled.
template <class Analysis>
void expectEveryStageStops(const Analysis& analysis, const std::vector<std::string>& expectedStages) {
  std::vector<std::string> stages;
  AnalysisControl watching = control();
  watching.progress = [&](const std::string& stage, int64_t, int64_t) {
    // A stage may report many times; it is kept once, at its first report, so the list shows the
    // order in which the stages begin.
    if (std::find(stages.begin(), stages.end(), stage) == stages.end()) stages.push_back(stage);
  };
  // This run has no stop token set and must finish normally; an exception here fails the test
  // before any stop is tried.
  analysis(watching);
  EXPECT_EQ(stages, expectedStages);
  for (const std::string& stage : stages) {
    SCOPED_TRACE(stage);
    // A stop once requested cannot be withdrawn, so each stage gets a new source.
    std::stop_source source;
    AnalysisControl stopping = control();
    stopping.stop = source.get_token();
    stopping.progress = [&](const std::string& reported, int64_t, int64_t) {
      // The request comes from within the progress call, while the analysis is running. The
      // analysis must therefore look at its token again after that report, even in its last stage.
      if (reported == stage) source.request_stop();
    };
    EXPECT_THROW(analysis(stopping), AnalysisCancelled);
  }
}

TEST(Analyses, AStopAtAnyStageEndsTheAnalysisAsCancelled) {
  const std::string dir = std::string(VELMORA_AMOVA_DATA_DIR) + "/three_level";
  AnalysisOptions options;
  // With 0 permutations there would be nothing for the permutation stages in the lists below to
  // report.
  options.permutations = 199;
  options.correction = DistanceCorrection::cailliez;
  expectEveryStageStops(
      [&](const AnalysisControl& c) {
        // Loading happens inside the callable and under the same control, which makes reading the
        // distance file a stage that can be stopped like the others.
        const AmovaInput input = loadAmovaInput(dir + "/dist", dir + "/groups", dir + "/pop", 2, &c);
        runAmova(input, "dist", options, c);
      },
      {"reading the distance file", "Phi_ST permutations", "Phi_SC permutations", "Phi_CT permutations"});
  expectEveryStageStops(
      [&](const AnalysisControl& c) {
        const AmovaInput input = loadAmovaInput(dir + "/dist", dir + "/groups", dir + "/pop", 2, &c);
        runPairwise(input, "dist", options, c);
      },
      {"reading the distance file", "preparing the pairs", "pairwise permutations"});
  // The iterative path, whose products report.
  PcoaSettings settings;
  settings.denseLimit = 0;
  expectEveryStageStops(
      [&](const AnalysisControl& c) {
        const AmovaInput input = loadAmovaInput(dir + "/dist", dir + "/groups", dir + "/pop", 2, &c);
        principalCoordinates(input, c, settings);
      },
      {"reading the distance file", "principal coordinates"});

  // The cross sums report nothing, but stop all the same.
  const AmovaInput input = loadSet("three_level");
  std::stop_source source;
  // The stop is requested before the call, so no progress report is needed to trigger it.
  source.request_stop();
  EXPECT_THROW(crossSums(input.design, input.distances, 2, source.get_token()), AnalysisCancelled);
}

TEST(Analyses, TheAmovaKeepsThePermutedValuesAskedFor) {
  const AmovaInput input = loadSet("three_level");
  AnalysisOptions options;
  options.permutations = 299;
  const AmovaReport plain = runAmova(input, "dist", options, control());
  // More than the 299 permutations made, so all 299 values must be kept and no more.
  options.keptPermutedValues = 1000;
  const AmovaReport kept = runAmova(input, "dist", options, control(3));
  ASSERT_EQ(kept.tests.size(), 3u);
  for (std::size_t t = 0; t < kept.tests.size(); ++t) {
    SCOPED_TRACE(kept.tests[t].name);
    EXPECT_TRUE(plain.tests[t].outcome.permutedValues.empty());
    EXPECT_EQ(kept.tests[t].outcome.permutedValues.size(), 299u);
    // Compared exactly: neither keeping the values nor running on 3 threads instead of 4 may
    // change a p-value.
    EXPECT_EQ(kept.tests[t].outcome.pValue, plain.tests[t].outcome.pValue);
  }
  // Both formats must come out the same character for character, so the kept values must not show
  // in either of them.
  EXPECT_EQ(formatReport(kept), formatReport(plain));
  EXPECT_EQ(formatCsv(kept), formatCsv(plain));
}

}  // namespace
}  // namespace velmora::amova
