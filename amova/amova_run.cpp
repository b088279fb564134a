/*
 * Carries one AMOVA from the loaded input to the filled report. The cross sums are computed once
 * and, with the layout of the design, give the observed table; both then go into each permutation
 * test, so the table has to be complete before the loop starts.
 */
#include "amova/amova_run.h"

#include "amova/amova_analysis.h"

namespace velmora::amova {

AmovaReport analyseInput(const AmovaInput& input, const std::string& distancePath, const PermutationSettings& settings,
                         const TestProgress& progress) {
  const AmovaDesign& design = input.design;
  AmovaReport report;
  report.distancePath = distancePath;
  report.fingerprintCount = input.distances.fingerprintCount();
  report.individualCount = design.individualCount;
  report.populationCount = static_cast<int64_t>(design.populations.size());
  report.regionCount = static_cast<int64_t>(design.regions.size());
  report.seed = settings.seed;
  report.notes = design.notes;

  const std::vector<double> cross = crossSums(design, input.distances, settings.threadCount);
  const AmovaLayout layout = layoutOf(design);
  report.table = amovaTable(amovaCoefficients(layout), sumsOfSquares(cross, layout));

  std::vector<std::pair<std::string, PermutationTest>> tests = {{"Phi_ST", PermutationTest::phiST}};
  if (report.table.threeLevel) {
    tests.push_back({"Phi_SC", PermutationTest::phiSC});
    tests.push_back({"Phi_CT", PermutationTest::phiCT});
  }
  for (const auto& [name, test] : tests) {
    PermutationSettings own = settings;
    // Drops a callback that came with the settings; only `progress` is told, and an empty one is
    // never wrapped, because calling it would throw.
    own.progress = nullptr;
    if (progress) {
      // The init capture is needed because C++17 lambdas cannot capture a structured binding
      // directly.
      own.progress = [&progress, name = name](int64_t done, int64_t total) { progress(name, done, total); };
    }
    StatisticTest result;
    result.name = name;
    result.value = statisticOf(test, report.table);
    result.outcome = runPermutationTest(test, design, input.distances, cross, report.table, own);
    report.tests.push_back(result);
  }
  return report;
}

}  // namespace velmora::amova
