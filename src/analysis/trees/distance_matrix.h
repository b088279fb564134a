// SPDX-License-Identifier: GPL-3.0-or-later
// The distances between the leaves of a tree: the lower triangle of a
// symmetric matrix in double precision, without its diagonal. Row i (0-based)
// holds the distances to leaves 0..i-1, so a whole row is contiguous.
//
// The tree builders work in place on it (a merged cluster takes over one
// row), which keeps their memory at the triangle and a few vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmora::trees {

class DistanceMatrix {
 public:
  DistanceMatrix() = default;
  // Makes room for `leafCount` leaves; the values are left unset. Throws std::bad_alloc.
  explicit DistanceMatrix(int32_t leafCount);
  DistanceMatrix(DistanceMatrix&&) noexcept = default;
  DistanceMatrix& operator=(DistanceMatrix&&) noexcept = default;

  // Returns a copy (the builders consume their matrix).
  DistanceMatrix clone() const;

  int32_t leafCount() const { return m_leafCount; }
  // Returns the i distances of row i to leaves 0..i-1.
  const double* row(int32_t i) const { return m_values.get() + rowOffset(i); }
  double* row(int32_t i) { return m_values.get() + rowOffset(i); }
  // Returns the distance between leaves i and j (i != j, either order).
  double at(int32_t i, int32_t j) const { return i > j ? row(i)[j] : row(j)[i]; }
  double& at(int32_t i, int32_t j) { return i > j ? row(i)[j] : row(j)[i]; }

  // Returns the number of stored values, n(n-1)/2.
  std::size_t valueCount() const { return rowOffset(m_leafCount); }

  // Returns where row i starts among the stored values.
  static std::size_t rowOffset(int32_t i) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(i > 0 ? i - 1 : 0) / 2;
  }

 private:
  struct FreeValues {
    void operator()(double* values) const;
  };
  int32_t m_leafCount = 0;
  std::unique_ptr<double[], FreeValues> m_values;
};

}  // namespace velmora::trees
