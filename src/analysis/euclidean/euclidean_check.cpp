// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/euclidean/euclidean_check.h"

#include <Spectra/SymEigsSolver.h>

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/linalg/centred_matrices.h"
#include "analysis/linalg/centred_operators.h"
#include "analysis/linalg/tiled_cholesky.h"
#include "analysis/linalg/triangle_product.h"

namespace velmora::amova {

namespace {

constexpr double notLooked = std::numeric_limits<double>::quiet_NaN();

using ShiftedCentred = Shifted<CentredOperator>;

// Spectra's Lanczos solver, telling also the Ritz values that have not
// converged: each is the Rayleigh quotient of a vector, so the least one is
// an upper bound of the smallest eigenvalue whatever the convergence.
class RitzSolver : public Spectra::SymEigsSolver<ShiftedCentred> {
 public:
  RitzSolver(ShiftedCentred& op, Eigen::Index nev, Eigen::Index ncv) : SymEigsSolver(op, nev, ncv) {}
  // Returns Ritz value i in the order of the last sorting.
  double ritzValue(Eigen::Index i) const { return m_ritz_val[i]; }
};

struct Extreme {
  double value = 0.0;
  bool converged = false;
};

// Returns the largest (or smallest) eigenvalue of `op` found with a Krylov
// space of `ncv` vectors and at most `restarts` restarts, converged to
// `tolerance` times `shift` (about the largest eigenvalue) or more.
Extreme extremeEigenvalue(const CentredOperator& op, bool largest, double shift, Eigen::Index ncv,
                          Eigen::Index restarts, double tolerance) {
  const Eigen::Index n = op.rows();
  ShiftedCentred shifted(op, shift);
  RitzSolver solver(shifted, 1, std::min(ncv, n));
  const Eigen::VectorXd start = centredStart(n);
  solver.init(start.data());
  const Spectra::SortRule rule = largest ? Spectra::SortRule::LargestAlge : Spectra::SortRule::SmallestAlge;
  solver.compute(rule, restarts, tolerance, rule);
  return {solver.ritzValue(0) - shift, solver.info() == Spectra::CompInfo::Successful};
}

// Returns whether every eigenvalue of G lies above `shift` (G - shift·I
// positive definite). The factorization is the longest part of the check,
// which it reports in tiles so that the progress keeps moving.
bool allAbove(const DistanceTriangle& distances, double shift, const AnalysisControl& control) {
  ProgressMeter meter(control, "checking the distances", choleskyTileCount(distances.fingerprintCount()));
  Eigen::MatrixXd shifted = centredMatrix(distances, false, shift, control);
  const bool definite = choleskySucceeds(shifted, control, &meter);
  meter.report();
  return definite;
}

// Returns the smallest eigenvalue of G, known to be at most `upper` (G - upper·I
// is not positive definite), with `estimate` a Ritz value near it: one
// factorization proves it when the estimate is good; otherwise factorizations
// step down from it, four times further each, to a point below every
// eigenvalue, then bisect.
double exactSmallest(const DistanceTriangle& distances, double estimate, double upper, double largest,
                     const AnalysisControl& control) {
  const double floor = 1e-12 * largest;
  // The constant vector has the eigenvalue 0, which the Lanczos runs leave out.
  const double start = std::min({estimate, upper, 0.0});
  // No eigenvalue lies below -‖½Δ‖, and ‖Δ‖ is at most its largest row sum.
  const double bound = -0.5 * largestRowSum(distances) * (1.0 + 1e-9) - floor;
  double high = start;
  double step = std::max(1e-9 * std::fabs(start), floor);
  double low = std::max(start - step, bound);
  bool proven = true;  // the estimate itself, to within the first step
  while (low > bound && !allAbove(distances, low, control)) {
    proven = false;
    high = low;
    step *= 4.0;
    low = std::max(start - step, bound);
  }
  if (proven && low > bound) return start;
  while (high - low > std::max(1e-10 * std::fabs(high), floor)) {
    const double middle = 0.5 * (low + high);
    if (allAbove(distances, middle, control)) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return 0.5 * (low + high);
}

// The extreme Ritz values of one Lanczos run.
struct RitzExtremes {
  double smallest = 0.0;
  double largest = 0.0;
  double largestResidual = 0.0;  // an eigenvalue lies this close to `largest`
};

// Returns the extreme Ritz values of G after at most `budget` products: one
// Lanczos run, never restarted, so that one Krylov space serves both ends of
// the spectrum; every vector is orthogonalized against all before it (twice),
// which keeps found eigenvalues from coming back as copies.
RitzExtremes lanczosExtremes(const CentredOperator& op, int budget) {
  const Eigen::Index n = op.rows();
  // The centred vectors span n - 1 dimensions.
  const Eigen::Index steps = std::max<Eigen::Index>(1, std::min<Eigen::Index>(budget, n - 1));
  Eigen::MatrixXd basis(n, steps + 1);
  basis.col(0) = centredStart(n).normalized();
  std::vector<double> alpha;
  std::vector<double> beta;
  Eigen::VectorXd w(n);
  double scale = 0.0;
  for (Eigen::Index k = 0; k < steps; ++k) {
    op.perform_op(basis.col(k).data(), w.data());
    alpha.push_back(basis.col(k).dot(w));
    for (int pass = 0; pass < 2; ++pass) {
      const auto done = basis.leftCols(k + 1);
      w.noalias() -= done * (done.transpose() * w);
    }
    const double next = w.norm();
    beta.push_back(next);
    scale = std::max({scale, std::fabs(alpha.back()), next});
    // An invariant subspace: its Ritz values are eigenvalues.
    if (next <= 1e-12 * scale) break;
    basis.col(k + 1) = w / next;
  }
  const auto m = static_cast<Eigen::Index>(alpha.size());
  Eigen::MatrixXd tridiagonal = Eigen::MatrixXd::Zero(m, m);
  for (Eigen::Index i = 0; i < m; ++i) {
    tridiagonal(i, i) = alpha[static_cast<std::size_t>(i)];
    if (i + 1 < m) tridiagonal(i, i + 1) = tridiagonal(i + 1, i) = beta[static_cast<std::size_t>(i)];
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> ritz(tridiagonal);
  RitzExtremes extremes;
  extremes.smallest = ritz.eigenvalues()(0);
  extremes.largest = ritz.eigenvalues()(m - 1);
  extremes.largestResidual = beta.back() * std::fabs(ritz.eigenvectors()(m - 1, m - 1));
  return extremes;
}

// Returns `value` in a short form for a note.
std::string shortNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g", value);
  return buffer;
}

}  // namespace

double EuclideanCheck::ratio() const noexcept {
  return largest > 0.0 ? smallest / largest : std::numeric_limits<double>::quiet_NaN();
}

EuclideanCheck checkEuclidean(const DistanceTriangle& distances, const AnalysisControl& control,
                              const EuclideanSettings& settings) {
  throwIfCancelled(control);
  EuclideanCheck check;
  const int32_t n = distances.fingerprintCount();
  check.fingerprintCount = n;
  if (n <= settings.denseLimit || n < 3) {
    check.method = EigenMethod::dense;
    if (n == 0) return check;
    const Eigen::MatrixXd centred = centredMatrix(distances, false, 0.0, control);
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(centred, Eigen::EigenvaluesOnly);
    check.smallest = solver.eigenvalues()(0);
    check.largest = solver.eigenvalues()(n - 1);
    check.verdict = check.largest > 0.0 && check.ratio() < euclideanThreshold ? EuclideanVerdict::notEuclidean
                                                                              : EuclideanVerdict::euclidean;
    throwIfCancelled(control);
    return check;
  }

  const TriangleProduct<float> product(distances.row(0), n, control);
  if (n > settings.exactLimit) {
    check.method = EigenMethod::iterative;
    check.exact = false;
    ProgressMeter meter(control, "checking the distances", settings.iterativeProducts);
    CentredOperator op(product, &meter);
    const RitzExtremes extremes = lanczosExtremes(op, settings.iterativeProducts);
    meter.report();
    check.products = op.products();
    check.largest = extremes.largest;
    check.smallest = extremes.smallest;
    if (!(check.largest > 0.0)) {
      // Every value zero: one point, Euclidean.
      check.smallest = check.largest = 0.0;
      check.exact = true;
      return check;
    }
    // Every Ritz value is at least the smallest eigenvalue, so one below the
    // threshold proves it; the largest is taken at the top of its residual.
    check.verdict = check.smallest < euclideanThreshold * (check.largest + extremes.largestResidual)
                        ? EuclideanVerdict::notEuclidean
                        : EuclideanVerdict::noNegativeFound;
    return check;
  }

  ProgressMeter meter(control, "checking the distances", 0);
  CentredOperator op(product, &meter);
  const Extreme largest = extremeEigenvalue(op, true, 0.0, 20, 100, 1e-12);
  check.largest = largest.value;
  check.smallest = notLooked;
  check.exact = false;
  if (!(check.largest > 0.0)) {
    // Every value zero: one point, Euclidean.
    check.products = op.products();
    check.smallest = check.largest = 0.0;
    check.exact = true;
    return check;
  }

  check.method = EigenMethod::factorization;
  const double threshold = euclideanThreshold * check.largest;
  const bool euclidean = allAbove(distances, threshold, control);
  check.verdict = euclidean ? EuclideanVerdict::euclidean : EuclideanVerdict::notEuclidean;
  if (!euclidean || settings.needSmallest) {
    const Extreme smallest = extremeEigenvalue(op, false, check.largest, 80, 40, 1e-11);
    // G - threshold·I is not positive definite when the distances are not
    // Euclidean; otherwise G - 0·I is not (its eigenvalue for 1 is 0).
    const double upper = euclidean ? 0.0 : threshold;
    check.smallest = exactSmallest(distances, smallest.value, upper, check.largest, control);
    check.exact = true;
  }
  check.products = op.products();
  return check;
}

std::string euclideanNote(const EuclideanCheck& check, bool suggestCorrection) {
  const std::string threshold = shortNumber(euclideanThreshold);
  switch (check.verdict) {
    case EuclideanVerdict::euclidean:
    case EuclideanVerdict::noNegativeFound:
      return {};
    case EuclideanVerdict::notEuclidean: {
      // An iterative estimate is close, not proven to the last digit.
      const std::string about = check.exact ? "" : "about ";
      return "Note: the distances are not Euclidean: the smallest eigenvalue of their double-centred matrix is " +
             about + shortNumber(check.smallest) + " and the largest " + about + shortNumber(check.largest) +
             ", a ratio of " + about + shortNumber(check.ratio()) + " (below " + threshold +
             "); variance components and Phi-statistics may come out negative" +
             std::string(suggestCorrection ? ", and a correction (Cailliez or Lingoes) makes the distances Euclidean."
                                           : ".");
    }
  }
  return {};
}

}  // namespace velmora::amova
