// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/pcoa/pcoa.h"

#include <Spectra/SymEigsSolver.h>

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/linalg/centred_matrices.h"
#include "analysis/linalg/centred_operators.h"
#include "analysis/linalg/compensated_sum.h"
#include "analysis/linalg/triangle_product.h"

namespace velmora::amova {

namespace {

// Axes whose eigenvalue is at most this share of the first are dropped, as ade4 does.
constexpr double axisTolerance = 1e-7;

// The leading eigenpairs found: values largest first, vectors as columns.
struct Leading {
  Eigen::VectorXd values;
  // Rows go by fingerprint of the whole triangle, not by position in `carried`, whichever solver
  // filled them; column k belongs to values[k].
  Eigen::MatrixXd vectors;
};

// Returns all eigenpairs of the dense weighted matrix of the carried fingerprints, largest first.
Leading denseLeading(const DistanceTriangle& distances, const std::vector<int32_t>& carried,
                     const std::vector<double>& weights, const AnalysisControl& control) {
  // Solving over the carried fingerprints alone keeps the matrix at m x m, however many
  // fingerprints the triangle has.
  const int32_t m = static_cast<int32_t>(carried.size());
  DistanceTriangle own(m);
  for (int32_t b = 1; b < m; ++b) {
    for (int32_t a = 0; a < b; ++a)
      own.row(b)[a] = distances.at(carried[static_cast<std::size_t>(a)], carried[static_cast<std::size_t>(b)]);
  }
  std::vector<double> ownWeights(static_cast<std::size_t>(m));
  for (int32_t i = 0; i < m; ++i)
    ownWeights[static_cast<std::size_t>(i)] = weights[static_cast<std::size_t>(carried[static_cast<std::size_t>(i)])];
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(weightedCentredMatrix(own, ownWeights, control));
  // The eigen solver takes no control, so a cancellation during it is noticed only here.
  throwIfCancelled(control);
  Leading leading;
  // Eigen returns eigenvalues in ascending order; values and columns are reversed alike so that
  // they still match.
  leading.values = solver.eigenvalues().reverse();
  leading.vectors = solver.eigenvectors().rowwise().reverse();
  // Rows of the vectors by fingerprint of the whole triangle, 0 for the others.
  Eigen::MatrixXd whole = Eigen::MatrixXd::Zero(distances.fingerprintCount(), m);
  // Spreads the m rows out to the numbering of the whole triangle, because principalCoordinates
  // looks rows up by carried[i], as it does after the iterative solver.
  for (int32_t i = 0; i < m; ++i) whole.row(carried[static_cast<std::size_t>(i)]) = leading.vectors.row(i);
  leading.vectors = std::move(whole);
  return leading;
}

// Returns the `count` leading eigenpairs by Lanczos products over the triangle.
Leading iterativeLeading(const DistanceTriangle& distances, const std::vector<double>& weights, double trace, int count,
                         const AnalysisControl& control) {
  // This solver runs over all n fingerprints; those without individuals take part with weight 0.
  const int32_t n = distances.fingerprintCount();
  const TriangleProduct<float> product(distances.row(0), n, control);
  ProgressMeter meter(control, "principal coordinates", 0);
  WeightedCentredOperator op(product, weights, &meter);
  // Shifted by the trace (at least the largest eigenvalue when the distances are Euclidean).
  Shifted<WeightedCentredOperator> shifted(op, std::max(trace, 0.0));
  // Spectra needs 1 <= nev <= n - 1 and nev < ncv <= n. Asking for 3 axes gives max(7, 24) = 24
  // basis vectors, and 20 axes give 41, each capped at n.
  const Eigen::Index nev = std::min<Eigen::Index>(count, n - 1);
  const Eigen::Index ncv = std::min<Eigen::Index>(std::max<Eigen::Index>(2 * nev + 1, 24), n);
  Spectra::SymEigsSolver<Shifted<WeightedCentredOperator>> solver(shifted, nev, ncv);
  solver.init();
  // Allows at most 2000 restarts at a tolerance of 1e-12. Both rules take the largest signed
  // values, so that a large negative eigenvalue is not mistaken for a leading axis.
  solver.compute(Spectra::SortRule::LargestAlge, 2000, 1e-12, Spectra::SortRule::LargestAlge);
  if (solver.info() != Spectra::CompInfo::Successful) {
    throw AnalysisRefused("the principal coordinates did not converge (" + std::to_string(op.products()) +
                          " products of the iterative solver)");
  }
  meter.report();
  Leading leading;
  // Takes the shift off again; it must be the same max(trace, 0) as was put in. A shift moves
  // every eigenvalue by the same amount and leaves the eigenvectors as they were.
  leading.values = solver.eigenvalues().array() - std::max(trace, 0.0);
  leading.vectors = solver.eigenvectors();
  return leading;
}

}  // namespace

// The share is of the whole trace, not of the axes kept, so the percentages of the kept axes need
// not add up to 100.
double PcoaResult::percent(std::size_t k) const {
  return trace > 0.0 ? 100.0 * eigenvalues[k] / trace : std::numeric_limits<double>::quiet_NaN();
}

// Pools the individuals of each fingerprint over the populations, weights the fingerprints by
// them, finds the leading eigenpairs and scales these to coordinates. Row i of the coordinates
// belongs to result.fingerprints[i], as both follow `carried`.
PcoaResult principalCoordinates(const AmovaInput& input, const AnalysisControl& control, const PcoaSettings& settings) {
  throwIfCancelled(control);
  const DistanceTriangle& distances = input.distances;
  const AmovaDesign& design = input.design;
  const int32_t n = distances.fingerprintCount();
  PcoaResult result;
  result.fingerprintCount = n;
  result.individualCount = design.individualCount;
  result.populationCount = static_cast<int64_t>(design.populations.size());
  result.axesAsked = settings.axes;
  result.notes = design.notes;

  // The individuals of each fingerprint, and where they occur.
  std::vector<int64_t> individuals(static_cast<std::size_t>(n), 0);
  std::vector<std::vector<int32_t>> occurs(static_cast<std::size_t>(n));
  for (const Population& population : design.populations) {
    for (std::size_t i = 0; i < population.fingerprints.size(); ++i) {
      const auto f = static_cast<std::size_t>(population.fingerprints[i]);
      individuals[f] += population.counts[i];
      occurs[f].push_back(population.number);
    }
  }
  std::vector<double> weights(static_cast<std::size_t>(n), 0.0);
  std::vector<int32_t> carried;
  for (int32_t f = 0; f < n; ++f) {
    // Fingerprints without individuals must stay out of `carried`: the coordinates are divided by
    // the square root of the weight, which would be 0.
    if (individuals[static_cast<std::size_t>(f)] == 0) continue;
    weights[static_cast<std::size_t>(f)] =
        static_cast<double>(individuals[static_cast<std::size_t>(f)]) / static_cast<double>(design.individualCount);
    // Added in ascending order, which the trace below relies on to read each row only at
    // lower-numbered fingerprints.
    carried.push_back(f);
    PcoaFingerprint fingerprint;
    fingerprint.number = f + 1;
    fingerprint.individuals = individuals[static_cast<std::size_t>(f)];
    fingerprint.weight = weights[static_cast<std::size_t>(f)];
    fingerprint.populations = occurs[static_cast<std::size_t>(f)];
    // The numbers were gathered in the order of the design's populations, which need not be
    // ascending.
    std::sort(fingerprint.populations.begin(), fingerprint.populations.end());
    result.fingerprints.push_back(std::move(fingerprint));
  }

  // The trace: ½ Σ_a Σ_b w_a w_b Δ_ab over the carried fingerprints.
  CompensatedSum trace;
  // Each pair is visited once, which takes the place of the ½ before the double sum. Two
  // fingerprints of weight 0.5 at a distance of 4 give 0.5 x 0.5 x 4 = 1.
  for (std::size_t t = 1; t < carried.size(); ++t) {
    const float* row = distances.row(carried[t]);
    double sum = 0.0;
    for (std::size_t s = 0; s < t; ++s) sum += weights[static_cast<std::size_t>(carried[s])] * row[carried[s]];
    trace.add(weights[static_cast<std::size_t>(carried[t])] * sum);
  }
  result.trace = trace.value();

  result.check = checkEuclidean(distances, control, settings.euclidean);

  const int wanted = std::clamp(settings.axes, 1, largestAxisCount);
  Leading leading;
  // With fewer than two carried fingerprints there is nothing to separate: `leading` stays empty
  // and the result has no axes.
  if (carried.size() >= 2) {
    // The limit is compared with the carried fingerprints, since they set the size of the dense
    // matrix. The dense solver returns every axis and the iterative one about as many as wanted,
    // so the count is cut below in either case.
    leading = static_cast<int32_t>(carried.size()) <= settings.denseLimit
                  ? denseLeading(distances, carried, weights, control)
                  : iterativeLeading(distances, weights, result.trace, wanted, control);
  }
  std::size_t kept = 0;
  // If the largest eigenvalue is not positive, no axis is kept. Otherwise the values fall from the
  // first, so counting can stop at the first one too small: with 0.5 in front, an axis needs more
  // than 5e-8. This also shuts out negative eigenvalues, whose square root is taken below.
  if (leading.values.size() > 0 && leading.values[0] > 0.0) {
    while (kept < static_cast<std::size_t>(wanted) && kept < static_cast<std::size_t>(leading.values.size()) &&
           leading.values[static_cast<Eigen::Index>(kept)] > axisTolerance * leading.values[0]) {
      ++kept;
    }
  }
  result.eigenvalues.assign(leading.values.data(), leading.values.data() + kept);
  // One row per carried fingerprint and one column per kept axis: axis k of fingerprint i is at i
  // * kept + k.
  result.coordinates.assign(carried.size() * kept, 0.0);
  for (std::size_t k = 0; k < kept; ++k) {
    const double root = std::sqrt(result.eigenvalues[k]);
    std::size_t largestAt = 0;
    double largest = -1.0;
    for (std::size_t i = 0; i < carried.size(); ++i) {
      // The eigenvectors belong to the matrix scaled by the square roots of the weights, and
      // dividing by that root undoes the scaling. An entry of 0.6 with eigenvalue 0.25 and weight
      // 0.09 gives 0.6 x 0.5 / 0.3 = 1. For a unit eigenvector, the weighted sum of squares along
      // the axis is then its eigenvalue.
      const double value = leading.vectors(carried[i], static_cast<Eigen::Index>(k)) * root /
                           std::sqrt(weights[static_cast<std::size_t>(carried[i])]);
      result.coordinates[i * kept + k] = value;
      // The strict comparison keeps the first of equal magnitudes, and the start at -1 lets even a
      // 0 be taken.
      if (std::fabs(value) > largest) {
        largest = std::fabs(value);
        largestAt = i;
      }
    }
    // An eigenvector's sign is arbitrary, so the axis is turned to make its coordinate of largest
    // magnitude positive; distances between the points do not change.
    if (result.coordinates[largestAt * kept + k] < 0.0) {
      for (std::size_t i = 0; i < carried.size(); ++i)
        result.coordinates[i * kept + k] = -result.coordinates[i * kept + k];
    }
  }
  return result;
}

}  // namespace velmora::amova
