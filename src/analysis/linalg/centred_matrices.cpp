// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/linalg/centred_matrices.h"

#include <algorithm>
#include <cmath>

namespace velmora::amova {

namespace {

// Columns filled by one task.
constexpr Eigen::Index columnsPerTask = 16;

// Returns the row sums of V (Δ or its square roots) in double.
std::vector<double> rowSums(const DistanceTriangle& distances, bool squareRoots) {
  // Each pair is read once, from the row of its larger index, and added to the sums of both its
  // fingerprints; the diagonal counts as 0. With distances 1 for (1,0), 4 for (2,0) and 9 for
  // (2,1) the sums become 5, 10 and 13.
  const int32_t n = distances.fingerprintCount();
  std::vector<double> sums(static_cast<std::size_t>(n), 0.0);
  for (int32_t b = 1; b < n; ++b) {
    const float* row = distances.row(b);
    double own = 0.0;
    for (int32_t a = 0; a < b; ++a) {
      const double v = squareRoots ? std::sqrt(static_cast<double>(row[a])) : static_cast<double>(row[a]);
      own += v;
      sums[static_cast<std::size_t>(a)] += v;
    }
    sums[static_cast<std::size_t>(b)] += own;
  }
  return sums;
}

// Fills `matrix` column by column with entry(i, j) for i >= j and mirrors it.
template <class Entry>
void fillSymmetric(Eigen::MatrixXd& matrix, const AnalysisControl& control, Entry&& entry) {
  const Eigen::Index n = matrix.rows();
  // Rounding up gives a last, shorter block its own task: 40 columns make (40 + 15) / 16 = 3
  // tasks, and the min below ends the third at column 39.
  runTasks(control, (n + columnsPerTask - 1) / columnsPerTask, [&](int64_t task, int) {
    const Eigen::Index first = static_cast<Eigen::Index>(task) * columnsPerTask;
    for (Eigen::Index j = first; j < std::min(n, first + columnsPerTask); ++j) {
      // Starting at the diagonal keeps i >= j, which the entry functions rely on when they read
      // row(i)[j].
      for (Eigen::Index i = j; i < n; ++i) matrix(i, j) = entry(static_cast<int32_t>(i), static_cast<int32_t>(j));
    }
  });
  // The upper triangle from the lower one, by tasks of rows.
  runTasks(control, (n + columnsPerTask - 1) / columnsPerTask, [&](int64_t task, int) {
    const Eigen::Index first = static_cast<Eigen::Index>(task) * columnsPerTask;
    for (Eigen::Index j = first; j < std::min(n, first + columnsPerTask); ++j) {
      // Reads only below the diagonal and writes only above it, so the tasks cannot disturb each
      // other, but the first pass must have filled the whole lower triangle.
      for (Eigen::Index i = 0; i < j; ++i) matrix(i, j) = matrix(j, i);
    }
  });
}

}  // namespace

// V is symmetric, so one vector of means serves both rows and columns. Two fingerprints with V = 4
// between them have means 2 and 2 and grand mean 2, which gives 1 on the diagonal and -1 off it
// before the shift.
Eigen::MatrixXd centredMatrix(const DistanceTriangle& distances, bool squareRoots, double shift,
                              const AnalysisControl& control) {
  const int32_t n = distances.fingerprintCount();
  std::vector<double> means = rowSums(distances, squareRoots);
  double grand = 0.0;
  for (double& mean : means) {
    mean /= static_cast<double>(n);
    grand += mean;
  }
  grand /= static_cast<double>(n);
  Eigen::MatrixXd matrix(n, n);
  fillSymmetric(matrix, control, [&](int32_t i, int32_t j) {
    const double raw = i == j ? 0.0 : distances.row(i)[j];
    const double v = squareRoots ? std::sqrt(raw) : raw;
    const double centred =
        -0.5 * ((v - means[static_cast<std::size_t>(i)]) - (means[static_cast<std::size_t>(j)] - grand));
    return i == j ? centred - shift : centred;
  });
  return matrix;
}

// Off the diagonal (√Δ + c)² is Δ + 2c√Δ + c², so Δ and its roots are centred separately, each
// with its own means. Two fingerprints with Δ = 4 and c = 1 give 2.5 on the diagonal and -2 off
// it; the vector (1, -1) then has eigenvalue 4.5, half the square of the lengthened distance 3.
Eigen::MatrixXd cailliezMatrix(const DistanceTriangle& distances, double c, const AnalysisControl& control) {
  const int32_t n = distances.fingerprintCount();
  std::vector<double> means = rowSums(distances, false);
  std::vector<double> rootMeans = rowSums(distances, true);
  double grand = 0.0;
  double rootGrand = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    means[static_cast<std::size_t>(i)] /= static_cast<double>(n);
    rootMeans[static_cast<std::size_t>(i)] /= static_cast<double>(n);
    grand += means[static_cast<std::size_t>(i)];
    rootGrand += rootMeans[static_cast<std::size_t>(i)];
  }
  grand /= static_cast<double>(n);
  rootGrand /= static_cast<double>(n);
  Eigen::MatrixXd matrix(n, n);
  fillSymmetric(matrix, control, [&](int32_t i, int32_t j) {
    const double v = i == j ? 0.0 : distances.row(i)[j];
    const auto si = static_cast<std::size_t>(i);
    const auto sj = static_cast<std::size_t>(j);
    const double squares = (v - means[si]) - (means[sj] - grand);
    const double roots = (std::sqrt(v) - rootMeans[si]) - (rootMeans[sj] - rootGrand);
    // The roots carry 2c times -½, hence the plain factor c.
    const double value = -0.5 * squares - c * roots;
    return i == j ? value + 0.5 * c * c : value;
  });
  return matrix;
}

Eigen::MatrixXd weightedCentredMatrix(const DistanceTriangle& distances, const std::vector<double>& weights,
                                      const AnalysisControl& control) {
  const int32_t n = distances.fingerprintCount();
  // a = A w with A = -½Δ, and wᵀA w.
  std::vector<double> a(static_cast<std::size_t>(n), 0.0);
  // One pass over the triangle yields the whole product with w, each distance serving both of its
  // rows; the factor -½ waits until the sums are complete.
  for (int32_t b = 1; b < n; ++b) {
    const float* row = distances.row(b);
    double own = 0.0;
    for (int32_t i = 0; i < b; ++i) {
      own += static_cast<double>(row[i]) * weights[static_cast<std::size_t>(i)];
      a[static_cast<std::size_t>(i)] += static_cast<double>(row[i]) * weights[static_cast<std::size_t>(b)];
    }
    a[static_cast<std::size_t>(b)] += own;
  }
  double total = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    a[static_cast<std::size_t>(i)] *= -0.5;
    total += weights[static_cast<std::size_t>(i)] * a[static_cast<std::size_t>(i)];
  }
  Eigen::MatrixXd matrix(n, n);
  fillSymmetric(matrix, control, [&](int32_t i, int32_t j) {
    const double value = i == j ? 0.0 : -0.5 * static_cast<double>(distances.row(i)[j]);
    // Subtracts the weighted means of row and column and adds back wᵀA w, which both of them
    // contain.
    const double centred = (value - a[static_cast<std::size_t>(i)]) - (a[static_cast<std::size_t>(j)] - total);
    // A weight of 0 clears its row and column. With all weights 1/F the result is the unshifted
    // matrix of centredMatrix() for Δ, divided by F.
    return std::sqrt(weights[static_cast<std::size_t>(i)]) * std::sqrt(weights[static_cast<std::size_t>(j)]) * centred;
  });
  return matrix;
}

double largestRowSum(const DistanceTriangle& distances) {
  const std::vector<double> sums = rowSums(distances, false);
  // Without fingerprints there is no maximum to dereference, so the bound is 0.
  return sums.empty() ? 0.0 : *std::max_element(sums.begin(), sums.end());
}

}  // namespace velmora::amova
