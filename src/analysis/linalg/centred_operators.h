// SPDX-License-Identifier: GPL-3.0-or-later
// The matrices whose eigenvalues the analyses need, as operators that
// Spectra's iterative solvers multiply vectors with; none is ever stored.
//
// With Δ the F x F matrix of the distance-file values (squared distances),
// J = I - 11ᵀ/F the centring matrix and W the diagonal of the weights w_f:
//
// - CentredOperator: G = -½ J Δ J, the matrix of ade4's is.euclid, whose
//   smallest eigenvalue is negative exactly when the distances are not Euclidean;
// - WeightedCentredOperator: W^½ (I - 1wᵀ)(-½Δ)(I - w1ᵀ) W^½, the matrix of a
//   principal coordinates analysis with weights w (summing to 1);
// - CailliezOperator: the 2F x 2F matrix [[0, 2G], [-I, -4G₂]] (G₂ = -½ J D J,
//   D holding the square roots of Δ) whose largest real eigenvalue is the
//   Cailliez constant.
//
// Each product costs one pass over a triangle (two for Cailliez's) plus O(F)
// for the centring, and counts itself in an optional ProgressMeter.
#pragma once

#include <Eigen/Core>
#include <cstdint>
#include <vector>

#include "analysis/linalg/triangle_product.h"

namespace velmora::amova {

class CentredOperator {
 public:
  using Scalar = double;
  // The operator of the triangle behind `distances` (which must outlive it).
  explicit CentredOperator(const TriangleProduct<float>& distances, ProgressMeter* meter = nullptr);

  Eigen::Index rows() const noexcept { return m_distances.size(); }
  Eigen::Index cols() const noexcept { return m_distances.size(); }
  // Stores G x in y.
  void perform_op(const double* x, double* y) const;
  // Returns the products done so far.
  int64_t products() const noexcept { return m_products; }

 private:
  const TriangleProduct<float>& m_distances;
  ProgressMeter* m_meter;
  mutable std::vector<double> m_centred;
  mutable int64_t m_products = 0;
};

class WeightedCentredOperator {
 public:
  using Scalar = double;
  // The operator of `distances` with the weights `weights` (F values summing to 1, zero allowed).
  WeightedCentredOperator(const TriangleProduct<float>& distances, std::vector<double> weights,
                          ProgressMeter* meter = nullptr);

  Eigen::Index rows() const noexcept { return m_distances.size(); }
  Eigen::Index cols() const noexcept { return m_distances.size(); }
  // Stores the product with x in y.
  void perform_op(const double* x, double* y) const;
  // Returns the products done so far.
  int64_t products() const noexcept { return m_products; }

 private:
  const TriangleProduct<float>& m_distances;
  std::vector<double> m_weights;
  std::vector<double> m_roots;  // sqrt(w)
  ProgressMeter* m_meter;
  mutable std::vector<double> m_work;
  mutable std::vector<double> m_product;
  mutable int64_t m_products = 0;
};

class CailliezOperator {
 public:
  using Scalar = double;
  // The operator of the squared distances `squares` and their square roots `roots`.
  CailliezOperator(const TriangleProduct<float>& squares, const TriangleProduct<double>& roots,
                   ProgressMeter* meter = nullptr);

  Eigen::Index rows() const noexcept { return 2 * static_cast<Eigen::Index>(m_squares.size()); }
  Eigen::Index cols() const noexcept { return rows(); }
  // Stores the product with x (2F values) in y.
  void perform_op(const double* x, double* y) const;

 private:
  const TriangleProduct<float>& m_squares;
  const TriangleProduct<double>& m_roots;
  ProgressMeter* m_meter;
  mutable std::vector<double> m_centred;
  mutable std::vector<double> m_product;
};

// An operator shifted by σ·I. Spectra's convergence test is relative to each
// Ritz value, which would hold eigenvalues near 0 to a precision beyond that
// of the products (and never call them converged); shifted by about the
// largest eigenvalue, all are held to the same precision relative to it. The
// eigenvectors and the Krylov spaces stay as they are.
template <class Op>
class Shifted {
 public:
  using Scalar = double;
  Shifted(const Op& op, double shift) : m_op(op), m_shift(shift) {}

  Eigen::Index rows() const noexcept { return m_op.rows(); }
  Eigen::Index cols() const noexcept { return m_op.cols(); }
  // Stores (A + σI) x in y.
  void perform_op(const double* x, double* y) const {
    m_op.perform_op(x, y);
    for (Eigen::Index i = 0; i < rows(); ++i) y[i] += m_shift * x[i];
  }
  // Returns σ.
  double shift() const noexcept { return m_shift; }

 private:
  const Op& m_op;
  double m_shift;
};

// Stores J x in `centred` (x minus its mean); n values.
void centre(const double* x, double* centred, std::size_t n) noexcept;

// Returns a start vector for Lanczos and Arnoldi runs: n pseudo-random values,
// the same on every run, centred (so orthogonal to the constant vector, whose
// eigenvalue 0 the centred matrices all have and no question is about).
Eigen::VectorXd centredStart(Eigen::Index n);

}  // namespace velmora::amova
