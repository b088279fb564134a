// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/amova_run.h"

#include "analysis/amova/amova_analysis.h"
#include "analysis/amova/clone_correction.h"

namespace velmora::amova {

namespace {

// Returns the tests of a table with (threeLevel) or without regions.
std::vector<std::pair<std::string, PermutationTest>> testsOf(bool threeLevel) {
  // The name goes into the report and into the progress stage ("Phi_ST permutations"), and the
  // order here is the order of the tests in the report. Phi_ST is tested in both designs; the
  // other two only with a region level.
  std::vector<std::pair<std::string, PermutationTest>> tests = {{"Phi_ST", PermutationTest::phiST}};
  if (threeLevel) {
    tests.push_back({"Phi_SC", PermutationTest::phiSC});
    tests.push_back({"Phi_CT", PermutationTest::phiCT});
  }
  return tests;
}

}  // namespace

// The result holds addresses, not copies: they point into `input` without a correction, into this
// object with one. Both must therefore outlive it, and this object must not be moved or reassigned
// meanwhile.
AnalysisDistances PreparedInput::distances(const AmovaInput& input) const {
  if (corrected.kind == DistanceCorrection::none) return {&input.distances, nullptr};
  return {&corrected.rounded, &corrected.remainder};
}

std::string PreparedInput::cloneCorrectionLine() const {
  // The amova:: is needed: inside the class the plain name finds this member, which takes no
  // arguments, instead of the free function. The two counts are the individuals before and after
  // the correction.
  return cloneCorrected ? amova::cloneCorrectionLine(individualsAsRead, design.individualCount) : std::string();
}

std::string PreparedInput::distanceCorrectionLine() const { return correctionLine(corrected); }

std::string correctionRefusal(DistanceCorrection kind, int32_t fingerprints) {
  // The limit itself is still accepted. What counts is the fingerprints in the distance file, not
  // the individuals, so asking for clone correction as well does not get a larger file through.
  if (kind == DistanceCorrection::none || fingerprints <= correctionLimit) return {};
  return "the " + correctionName(kind) + " correction works up to " + std::to_string(correctionLimit) +
         " fingerprints, and the distance file has " + std::to_string(fingerprints) +
         " (the Cailliez constant is an eigenvalue of a 2F x 2F matrix, Lingoes' the smallest of an F x F one)";
}

PreparedInput prepareInput(const AmovaInput& input, const AnalysisOptions& options, const AnalysisControl& control) {
  // Refused before the check, which at this size takes a while.
  if (const std::string refusal = correctionRefusal(options.correction, input.distances.fingerprintCount());
      !refusal.empty()) {
    throw AnalysisRefused(refusal);
  }
  PreparedInput prepared;
  // Taken from the input because the design stored below may already have fewer individuals.
  prepared.individualsAsRead = input.design.individualCount;
  prepared.cloneCorrected = options.cloneCorrect;
  // Clone correction replaces the design only; the distances stay as read, and the check and the
  // correction below work on all of them.
  prepared.design = options.cloneCorrect ? cloneCorrected(input.design) : input.design;
  EuclideanSettings euclidean = options.euclidean;
  // Lingoes' constant comes from the smallest eigenvalue, and the correction below is handed this
  // check, so the check has to find that value even when the caller did not ask for it. The
  // options are const, hence the copy.
  if (options.correction == DistanceCorrection::lingoes) euclidean.needSmallest = true;
  prepared.check = checkEuclidean(input.distances, control, euclidean);
  // Skipped without a correction, which leaves `corrected` at kind none; distances() then goes
  // back to the input's own triangle.
  if (options.correction != DistanceCorrection::none) {
    prepared.corrected =
        correctedDistances(input.distances, options.correction, prepared.check, control, options.correctionSettings);
  }
  return prepared;
}

AmovaReport runAmova(const AmovaInput& input, const std::string& distancePath, const AnalysisOptions& options,
                     const AnalysisControl& control) {
  // Kept in a named local to the end of the function, since `distances` below may point into its
  // corrected triangle.
  const PreparedInput prepared = prepareInput(input, options, control);
  const AmovaDesign& design = prepared.design;
  const AnalysisDistances distances = prepared.distances(input);
  AmovaReport report;
  report.distancePath = distancePath;
  report.fingerprintCount = input.distances.fingerprintCount();
  // This and the counts below describe the design after clone correction, while the fingerprint
  // count above is that of the distance file.
  report.individualCount = design.individualCount;
  report.populationCount = static_cast<int64_t>(design.populations.size());
  report.regionCount = static_cast<int64_t>(design.regions.size());
  for (const Population& population : design.populations) report.populationNumbers.push_back(population.number);
  report.seed = options.seed;
  report.notes = design.notes;
  report.cloneCorrection = prepared.cloneCorrectionLine();
  report.distanceCorrection = prepared.distanceCorrectionLine();
  report.check = prepared.check;

  const unsigned threads = static_cast<unsigned>(workerCount(control));
  // Two sets of sums are kept. The walked ones come from the triangle that the permutations go
  // through; the whole ones also take in what a correction left in the remainder.
  const std::vector<double> walked = walkedCrossSums(design, distances, threads, control.stop);
  const std::vector<double> whole = wholeCrossSums(design, distances, walked, threads, control.stop);
  // The layout and the coefficients depend on the design alone, so both tables share them and
  // differ only in their sums of squares.
  const AmovaLayout layout = layoutOf(design);
  const AmovaCoefficients coefficients = amovaCoefficients(layout);
  report.table = amovaTable(coefficients, sumsOfSquares(whole, layout));
  const AmovaTable walkedTable = amovaTable(coefficients, sumsOfSquares(walked, layout));
  // The sums above are given only the stop flag; a stop asked during them becomes
  // AnalysisCancelled here, before any test starts.
  throwIfCancelled(control);

  for (const auto& [name, test] : testsOf(report.table.threeLevel)) {
    // Made afresh for each test with the same seed and number of permutations, so no setting
    // carries over from one test to the next.
    PermutationSettings settings;
    settings.permutations = options.permutations;
    settings.seed = options.seed;
    settings.threadCount = threads;
    settings.stop = control.stop;
    settings.keptValues = options.keptPermutedValues;
    const std::string stage = name + " permutations";
    if (control.progress) {
      // The callback holds references to `control` and `stage`, which both live until the test has
      // returned. Without a listener it stays unset.
      settings.progress = [&control, &stage](int64_t done, int64_t total) { control.progress(stage, done, total); };
    }
    StatisticTest result;
    result.name = name;
    // The value shown comes from the table of the whole distances, whereas the test below gets the
    // walked sums and the walked table, so that observed and permuted values rest on the same
    // triangle.
    result.value = statisticOf(test, report.table);
    result.outcome = runPermutationTest(test, design, *distances.walked, walked, walkedTable, settings);
    report.tests.push_back(result);
    // A stop during the test throws here, and the report with its unfinished test is dropped.
    throwIfCancelled(control);
  }
  return report;
}

PairwiseReport runPairwise(const AmovaInput& input, const std::string& distancePath, const AnalysisOptions& options,
                           const AnalysisControl& control) {
  const PreparedInput prepared = prepareInput(input, options, control);
  PairwiseReport report;
  report.distancePath = distancePath;
  report.fingerprintCount = input.distances.fingerprintCount();
  report.individualCount = prepared.design.individualCount;
  report.permutations = options.permutations;
  report.seed = options.seed;
  report.notes = prepared.design.notes;
  report.cloneCorrection = prepared.cloneCorrectionLine();
  report.distanceCorrection = prepared.distanceCorrectionLine();
  report.check = prepared.check;
  // The adjustment is only recorded in the report; it is not among the settings handed to
  // pairwisePhiPT() below.
  report.adjustment = options.adjustment;
  PairwiseSettings settings;
  settings.permutations = options.permutations;
  settings.seed = options.seed;
  report.result = pairwisePhiPT(prepared.design, prepared.distances(input), settings, control);
  return report;
}

}  // namespace velmora::amova
