// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/mantel_analysis.h"

#include <cmath>
#include <optional>

#include "analysis/mantel/correlation.h"
#include "analysis/mantel/ranks.h"

namespace velmora::mantel {

namespace {

// Carries pair values through to one Mantel result: constant matrices are screened out, the line
// is fitted to the values, ranks take their place under Spearman, and the correlations and spreads
// then go to the permutation test. The steps run in this order because each one divides by spreads
// that the earlier checks have shown not to be zero. An early return leaves whatever was not yet
// computed undefined, with a note that gives the reason.
PairMatrix ranksOf(const PairMatrix& values, const AnalysisControl& control) {
  // A constant factor does not change r, so doubled ranks serve as well as ranks; a tied mean rank
  // of 2.5 becomes the whole number 5.
  return PairMatrix(values.itemCount(), doubledRanks(values.values(), control));
}

}  // namespace

MantelOutcome mantelTest(const PairMatrix& genetic, const PairMatrix& geographic, const PairMatrix* control,
                         const MantelSettings& settings, const AnalysisControl& analysisControl) {
  MantelOutcome outcome;
  const bool geneticConstant = isConstant(genetic.values());
  const bool geographicConstant = isConstant(geographic.values());
  const bool controlConstant = control && isConstant(control->values());
  if (geneticConstant || geographicConstant) {
    outcome.notes.push_back(std::string("Note: the ") + (geneticConstant ? "genetic" : "geographic") +
                            " distances of all pairs are equal, so r, p and the least-squares line are undefined (NA).");
    return outcome;
  }
  // Every spread once: the line's, then the correlations' and the test's.
  const Spread geneticSpread = spreadOf(genetic.values());
  const Spread geographicSpread = spreadOf(geographic.values());
  outcome.line = leastSquaresLine(geographic.values(), geographicSpread, genetic.values(), geneticSpread);
  // Checked only after the fit, which does not use the control, so the line is still reported.
  if (controlConstant) {
    outcome.notes.push_back("Note: the control distances of all pairs are equal, so the partial r and p are undefined (NA).");
    return outcome;
  }

  // Spearman's r is Pearson's of the ranks, and so is its test. The ranks of
  // values that are not all equal are not all equal either.
  std::optional<PairMatrix> ranks[3];
  TestedMatrices tested;
  tested.first = &genetic;
  tested.firstSpread = geneticSpread;
  tested.second = &geographic;
  tested.secondSpread = geographicSpread;
  tested.control = control;
  if (settings.method == Method::spearman) {
    ProgressMeter meter(analysisControl, "ranks", control ? 3 : 2);
    // The matrix lives in ranks, which outlasts the test below, so tested can hold a plain pointer
    // to it.
    tested.first = &ranks[0].emplace(ranksOf(genetic, analysisControl));
    meter.add(1);
    meter.poll();
    tested.second = &ranks[1].emplace(ranksOf(geographic, analysisControl));
    meter.add(1);
    if (control) tested.control = &ranks[2].emplace(ranksOf(*control, analysisControl));
    meter.report();
    // The spreads set above belong to the values; ranks have their own mean and sum of squares.
    tested.firstSpread = spreadOf(tested.first->values());
    tested.secondSpread = spreadOf(tested.second->values());
  }
  const std::vector<double>& x = tested.first->values();
  const std::vector<double>& y = tested.second->values();
  const double rxy = pearsonCorrelation(x, tested.firstSpread, y, tested.secondSpread);
  if (tested.control) {
    const std::vector<double>& z = tested.control->values();
    // Taken from tested.control, which by now points to the ranks under Spearman.
    tested.controlSpread = spreadOf(z);
    outcome.rGeneticGeographic = rxy;
    outcome.rGeneticControl = pearsonCorrelation(x, tested.firstSpread, z, tested.controlSpread);
    outcome.rGeographicControl = pearsonCorrelation(y, tested.secondSpread, z, tested.controlSpread);
    // Permuting moves only the genetic matrix, so this correlation stays the same for every
    // permutation and is passed in once.
    tested.secondControl = outcome.rGeographicControl;
    outcome.r = partialCorrelation(rxy, outcome.rGeneticControl, outcome.rGeographicControl);
    if (std::isnan(outcome.r)) {
      outcome.notes.push_back(
          "Note: the control distances correlate perfectly with the genetic or the geographic ones, so the partial r "
          "and p are undefined (NA).");
      return outcome;
    }
  } else {
    outcome.r = rxy;
  }
  MantelTestSettings test;
  test.permutations = settings.permutations;
  test.seed = settings.seed;
  test.keptValues = settings.keptPermutedValues;
  // With no permutations asked for, this computes the observed statistic but no p.
  outcome.test = mantelPermutationTest(tested, test, analysisControl);
  return outcome;
}

}  // namespace velmora::mantel
