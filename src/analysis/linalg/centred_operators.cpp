// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/linalg/centred_operators.h"

#include <cmath>

#include "analysis/linalg/compensated_sum.h"

namespace velmora::amova {

// The mean is complete before the first write, so `centred` may be the same array as `x`; the
// operators below centre in place this way.
void centre(const double* x, double* centred, std::size_t n) noexcept {
  CompensatedSum sum;
  for (std::size_t i = 0; i < n; ++i) sum.add(x[i]);
  const double mean = n > 0 ? sum.value() / static_cast<double>(n) : 0.0;
  for (std::size_t i = 0; i < n; ++i) centred[i] = x[i] - mean;
}

Eigen::VectorXd centredStart(Eigen::Index n) {
  Eigen::VectorXd start(n);
  uint64_t state = 0x5EED5EEDull;
  for (Eigen::Index i = 0; i < n; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Dropping 11 of the 64 bits leaves 53, as many as a double holds exactly; dividing by 2^53
    // gives a value in [0, 1), moved to [-0.5, 0.5) before the centring.
    start[i] = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
  }
  centre(start.data(), start.data(), static_cast<std::size_t>(n));
  return start;
}

CentredOperator::CentredOperator(const TriangleProduct<float>& distances, ProgressMeter* meter)
    : m_distances(distances), m_meter(meter), m_centred(static_cast<std::size_t>(distances.size())) {}

// The scratch vector belongs to the object although the method is const, so one operator must not
// run in two threads at once.
void CentredOperator::perform_op(const double* x, double* y) const {
  const std::size_t n = m_centred.size();
  centre(x, m_centred.data(), n);
  m_distances.apply(m_centred.data(), y);
  centre(y, y, n);
  for (std::size_t i = 0; i < n; ++i) y[i] *= -0.5;
  ++m_products;
  if (m_meter != nullptr) {
    m_meter->add(1);
    m_meter->poll();
  }
}

WeightedCentredOperator::WeightedCentredOperator(const TriangleProduct<float>& distances, std::vector<double> weights,
                                                 ProgressMeter* meter)
    : m_distances(distances), m_weights(std::move(weights)), m_meter(meter) {
  // The sizes come from m_weights because `weights` has already been moved from.
  m_roots.resize(m_weights.size());
  for (std::size_t f = 0; f < m_weights.size(); ++f) m_roots[f] = std::sqrt(m_weights[f]);
  m_work.resize(m_weights.size());
  m_product.resize(m_weights.size());
}

void WeightedCentredOperator::perform_op(const double* x, double* y) const {
  const std::size_t n = m_weights.size();
  // u = (I - w1ᵀ) W^½ x
  CompensatedSum total;
  for (std::size_t f = 0; f < n; ++f) {
    m_work[f] = m_roots[f] * x[f];
    total.add(m_work[f]);
  }
  const double sum = total.value();
  // As the weights sum to 1, the entries of u now sum to 0.
  for (std::size_t f = 0; f < n; ++f) m_work[f] -= m_weights[f] * sum;
  // v = -½ Δ u, then y = W^½ (I - 1wᵀ) v
  m_distances.apply(m_work.data(), m_product.data());
  CompensatedSum weighted;
  // The weighted mean is taken of Δu, and the factor -½ is applied once, in the last loop.
  for (std::size_t f = 0; f < n; ++f) weighted.add(m_weights[f] * m_product[f]);
  const double mean = weighted.value();
  for (std::size_t f = 0; f < n; ++f) y[f] = -0.5 * m_roots[f] * (m_product[f] - mean);
  ++m_products;
  if (m_meter != nullptr) {
    m_meter->add(1);
    m_meter->poll();
  }
}

CailliezOperator::CailliezOperator(const TriangleProduct<float>& squares, const TriangleProduct<double>& roots,
                                   ProgressMeter* meter)
    : m_squares(squares), m_roots(roots), m_meter(meter) {
  m_centred.resize(static_cast<std::size_t>(squares.size()));
  m_product.resize(static_cast<std::size_t>(squares.size()));
}

// For an eigenvalue c other than 0, eliminating x leaves (G + 2c·G₂ + (c²/2)·I) z = 0, so
// cailliezMatrix() is singular at that c. `x` and `y` must not overlap, since x[i] is read again
// after y[i] is written.
void CailliezOperator::perform_op(const double* x, double* y) const {
  // [x; z] -> [2 G z; -x - 4 G₂ z] with 2 G z = -J Δ J z and -4 G₂ z = 2 J D J z.
  const std::size_t n = m_centred.size();
  const double* z = x + n;
  centre(z, m_centred.data(), n);
  m_squares.apply(m_centred.data(), m_product.data());
  centre(m_product.data(), m_product.data(), n);
  for (std::size_t i = 0; i < n; ++i) y[i] = -m_product[i];
  // m_centred still holds J z, so only the product is overwritten here, after its first use has
  // gone into y.
  m_roots.apply(m_centred.data(), m_product.data());
  centre(m_product.data(), m_product.data(), n);
  for (std::size_t i = 0; i < n; ++i) y[n + i] = 2.0 * m_product[i] - x[i];
  if (m_meter != nullptr) {
    // Counts one step for each call, though two triangles were passed over.
    m_meter->add(1);
    m_meter->poll();
  }
}

}  // namespace velmora::amova
