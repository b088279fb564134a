// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/mantel_analysis.h"

#include <cmath>
#include <optional>

#include "analysis/mantel/correlation.h"
#include "analysis/mantel/ranks.h"

namespace velmora::mantel {

namespace {

PairMatrix ranksOf(const PairMatrix& values, const AnalysisControl& control) {
  PairMatrix ranks(values.itemCount());
  ranks.values() = doubledRanks(values.values(), control);
  return ranks;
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
  outcome.line = leastSquaresLine(geographic.values(), genetic.values());
  if (controlConstant) {
    outcome.notes.push_back("Note: the control distances of all pairs are equal, so the partial r and p are undefined (NA).");
    return outcome;
  }

  // Spearman's r is Pearson's of the ranks, and so is its test.
  std::optional<PairMatrix> ranks[3];
  const PairMatrix* x = &genetic;
  const PairMatrix* y = &geographic;
  const PairMatrix* z = control;
  if (settings.method == Method::spearman) {
    ProgressMeter meter(analysisControl, "ranks", control ? 3 : 2);
    x = &ranks[0].emplace(ranksOf(genetic, analysisControl));
    meter.add(1);
    meter.poll();
    y = &ranks[1].emplace(ranksOf(geographic, analysisControl));
    meter.add(1);
    if (control) z = &ranks[2].emplace(ranksOf(*control, analysisControl));
    meter.report();
  }
  const double rxy = pearsonCorrelation(x->values(), y->values());
  if (z) {
    outcome.rGeneticGeographic = rxy;
    outcome.rGeneticControl = pearsonCorrelation(x->values(), z->values());
    outcome.rGeographicControl = pearsonCorrelation(y->values(), z->values());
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
  outcome.test = mantelPermutationTest(*x, *y, z, test, analysisControl);
  return outcome;
}

}  // namespace velmora::mantel
