// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/euclidean/distance_correction.h"

// GCC 12 sees a use after free in Eigen's storage where Spectra's Hessenberg
// eigen-solver is inlined; the storage is freed once, after its last use.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

#include <Spectra/GenEigsSolver.h>

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "analysis/linalg/centred_matrices.h"
#include "analysis/linalg/centred_operators.h"
#include "analysis/linalg/tiled_cholesky.h"
#include "analysis/linalg/triangle_product.h"

namespace velmora::amova {

namespace {

// ade4 counts an eigenvalue as real when its imaginary part is below this.
constexpr double realTolerance = 1e-7;

// Returns the largest real eigenvalue among `values`, -inf when none is real.
template <class Values>
double largestReal(const Values& values) {
  double largest = -std::numeric_limits<double>::infinity();
  for (Eigen::Index i = 0; i < values.size(); ++i) {
    if (std::fabs(values[i].imag()) < realTolerance) largest = std::max(largest, values[i].real());
  }
  return largest;
}

// Returns the Cailliez constant from the whole 2F x 2F matrix, as ade4 does.
double denseCailliez(const DistanceTriangle& distances, const AnalysisControl& control) {
  const Eigen::Index n = distances.fingerprintCount();
  Eigen::MatrixXd matrix = Eigen::MatrixXd::Zero(2 * n, 2 * n);
  matrix.topRightCorner(n, n) = 2.0 * centredMatrix(distances, false, 0.0, control);
  matrix.bottomLeftCorner(n, n) = -Eigen::MatrixXd::Identity(n, n);
  matrix.bottomRightCorner(n, n) = -4.0 * centredMatrix(distances, true, 0.0, control);
  const Eigen::EigenSolver<Eigen::MatrixXd> solver(matrix, false);
  if (solver.info() != Eigen::Success) throw AnalysisRefused("the Cailliez constant could not be computed");
  return largestReal(solver.eigenvalues());
}

// Returns the Cailliez constant by bisection: the distances √Δ + c are
// Euclidean exactly when cailliezMatrix(c) is positive definite, which one
// factorization decides. That holds for every c above the constant, and it
// is monotone in c wherever c >= -2 λ_min(G₂); the bisection relies on that,
// which nearly Euclidean distances (the only ones Arnoldi's method leaves to
// it) meet up to rounding.
double bisectedCailliez(const DistanceTriangle& distances, double scale, const AnalysisControl& control) {
  ProgressMeter meter(control, "Cailliez constant", 0);
  auto euclidean = [&](double c) {
    Eigen::MatrixXd matrix = cailliezMatrix(distances, c, control);
    meter.add(1);
    meter.poll();
    return choleskySucceeds(matrix, control);
  };
  // The constant is at least 0 (the constant vector has the eigenvalue 0 in
  // any case) and, for the distances that come here, small: the search
  // starts far below the mean distance and goes up four times at a step.
  double low = 0.0;
  double high = 1e-6 * scale;
  for (int step = 0; !euclidean(high); ++step) {
    if (step == 64) throw AnalysisRefused("the Cailliez constant could not be computed");
    low = high;
    high *= 4.0;
  }
  while (high - low > std::max(1e-9 * high, 1e-13 * scale)) {
    const double middle = 0.5 * (low + high);
    if (euclidean(middle)) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return high;
}

// Returns the Cailliez constant from Arnoldi's method on the 2F x 2F operator,
// or by bisection when that does not converge within `restarts` restarts
// (the rightmost eigenvalues then crowd near 0, as for nearly Euclidean distances).
double iterativeCailliez(const DistanceTriangle& distances, int restarts, const AnalysisControl& control) {
  const int32_t n = distances.fingerprintCount();
  std::vector<double> roots(distances.valueCount());
  double scale = 0.0;  // the mean distance
  for (std::size_t i = 0; i < roots.size(); ++i) {
    roots[i] = std::sqrt(static_cast<double>(distances.row(0)[i]));
    scale += roots[i];
  }
  scale /= static_cast<double>(std::max<std::size_t>(roots.size(), 1));
  if (!(scale > 0.0)) return 0.0;
  if (restarts > 0) {
    const TriangleProduct<float> squares(distances.row(0), n, control);
    const TriangleProduct<double> rootProduct(roots.data(), n, control);
    ProgressMeter meter(control, "Cailliez constant", 0);
    CailliezOperator op(squares, rootProduct, &meter);
    // Shifted by the mean distance, the convergence test holds every Ritz
    // value to about 1e-12 of it, the constant near 0 included.
    Shifted<CailliezOperator> shifted(op, scale);
    // Started with both halves centred, the Krylov space stays in the invariant
    // subspace without the eigenvalue 0 that the constant vector brings (a
    // Jordan block, slow to converge); the constant is never there.
    Eigen::VectorXd start(2 * n);
    start << centredStart(n), centredStart(n).reverse();
    centre(start.data() + n, start.data() + n, static_cast<std::size_t>(n));
    const Eigen::Index nev = std::min<Eigen::Index>(3, 2 * n - 2);
    const Eigen::Index ncv = std::min<Eigen::Index>(20, 2 * n);
    Spectra::GenEigsSolver<Shifted<CailliezOperator>> solver(shifted, nev, ncv);
    solver.init(start.data());
    solver.compute(Spectra::SortRule::LargestReal, restarts, 1e-12, Spectra::SortRule::LargestReal);
    if (solver.info() == Spectra::CompInfo::Successful) {
      const double largest = largestReal(solver.eigenvalues());
      if (std::isfinite(largest)) return std::max(largest - scale, 0.0);
    }
  }
  return bisectedCailliez(distances, scale, control);
}

// Returns the float nearest to `value`, and what is left over as a float.
inline void split(double value, float& rounded, float& remainder) noexcept {
  rounded = static_cast<float>(value);
  remainder = static_cast<float>(value - static_cast<double>(rounded));
}

}  // namespace

std::string correctionName(DistanceCorrection kind) {
  switch (kind) {
    case DistanceCorrection::none:
      return "none";
    case DistanceCorrection::cailliez:
      return "Cailliez";
    case DistanceCorrection::lingoes:
      return "Lingoes";
  }
  return "none";
}

const char* correctionWord(DistanceCorrection kind) {
  switch (kind) {
    case DistanceCorrection::cailliez: return "cailliez";
    case DistanceCorrection::lingoes: return "lingoes";
    case DistanceCorrection::none: break;
  }
  return "none";
}

double lingoesConstant(const EuclideanCheck& check) { return std::max(0.0, -check.smallest); }

double cailliezConstant(const DistanceTriangle& distances, const AnalysisControl& control,
                        const CorrectionSettings& settings) {
  throwIfCancelled(control);
  if (distances.fingerprintCount() < 2) return 0.0;
  if (distances.fingerprintCount() <= settings.cailliezDenseLimit) return denseCailliez(distances, control);
  return iterativeCailliez(distances, settings.cailliezRestarts, control);
}

CorrectedDistances correctDistances(const DistanceTriangle& distances, DistanceCorrection kind, double constant) {
  CorrectedDistances corrected;
  corrected.kind = kind;
  corrected.constant = constant;
  corrected.rounded = DistanceTriangle(distances.fingerprintCount());
  corrected.remainder = DistanceTriangle(distances.fingerprintCount());
  const float* values = distances.row(0);
  float* rounded = corrected.rounded.row(0);
  float* remainder = corrected.remainder.row(0);
  for (std::size_t i = 0; i < distances.valueCount(); ++i) {
    const double v = values[i];
    double value = v;
    if (kind == DistanceCorrection::lingoes) {
      value = v + 2.0 * constant;
    } else if (kind == DistanceCorrection::cailliez) {
      const double distance = std::sqrt(v) + constant;
      value = distance * distance;
    }
    split(value, rounded[i], remainder[i]);
  }
  return corrected;
}

CorrectedDistances correctedDistances(const DistanceTriangle& distances, DistanceCorrection kind,
                                      const EuclideanCheck& check, const AnalysisControl& control,
                                      const CorrectionSettings& settings) {
  if (distances.fingerprintCount() > correctionLimit) {
    throw AnalysisRefused("the " + correctionName(kind) + " correction works up to " + std::to_string(correctionLimit) +
                          " fingerprints, and the distance file has " + std::to_string(distances.fingerprintCount()) +
                          " (the Cailliez constant is an eigenvalue of a 2F x 2F matrix, Lingoes' the smallest "
                          "of an F x F one)");
  }
  double constant = 0.0;
  if (kind == DistanceCorrection::lingoes) {
    if (!check.exact || std::isnan(check.smallest)) {
      throw AnalysisRefused("the Lingoes correction needs the smallest eigenvalue, which was not computed");
    }
    constant = lingoesConstant(check);
  } else if (kind == DistanceCorrection::cailliez) {
    constant = cailliezConstant(distances, control, settings);
  }
  return correctDistances(distances, kind, constant);
}

std::string correctionLine(const CorrectedDistances& corrected) {
  char constant[64];
  std::snprintf(constant, sizeof constant, "%.10g", corrected.constant);
  switch (corrected.kind) {
    case DistanceCorrection::none:
      return {};
    case DistanceCorrection::lingoes:
      return std::string("Distances corrected (Lingoes): c = ") + constant +
             ", 2c added to every value of the distance file off the diagonal";
    case DistanceCorrection::cailliez:
      return std::string("Distances corrected (Cailliez): c = ") + constant +
             " added to every distance off the diagonal, each value v becoming (sqrt(v) + c)^2";
  }
  return {};
}

}  // namespace velmora::amova
