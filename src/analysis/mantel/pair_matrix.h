// SPDX-License-Identifier: GPL-3.0-or-later
// The values of every pair of n items, as a Mantel test pairs them: the
// pairs (0,1), (0,2), ..., (0,n-1), (1,2), ... one after the other, the upper
// triangle of a symmetric matrix without its diagonal, read row by row. It is
// the order of the pairs in every table the test writes.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace velmora::mantel {

class PairMatrix {
 public:
  PairMatrix() = default;
  // Makes the pairs of `itemCount` items, every value `fill`. Throws std::bad_alloc.
  explicit PairMatrix(std::size_t itemCount, double fill = 0.0);
  // Makes the pairs of `itemCount` items of `values`, in the order of the
  // pairs, without a copy. Throws std::invalid_argument unless there are
  // pairCountOf(itemCount) values.
  PairMatrix(std::size_t itemCount, std::vector<double>&& values);

  // Returns n(n-1)/2, the number of pairs of n items.
  static std::size_t pairCountOf(std::size_t itemCount) noexcept {
    return itemCount < 2 ? 0 : itemCount * (itemCount - 1) / 2;
  }

  std::size_t itemCount() const noexcept { return m_itemCount; }
  std::size_t pairCount() const noexcept { return m_values.size(); }
  // Returns the place of pair (i, i+1), the first of row i.
  std::size_t rowOffset(std::size_t i) const noexcept { return i * m_itemCount - i * (i + 1) / 2; }
  // Returns the place of pair (i, j), i != j in any order.
  std::size_t indexOf(std::size_t i, std::size_t j) const noexcept {
    if (i > j) std::swap(i, j);
    return rowOffset(i) + (j - i - 1);
  }
  // Returns the items (i, j), i < j, of the pair at `index`.
  std::pair<std::size_t, std::size_t> pairAt(std::size_t index) const noexcept;

  double at(std::size_t i, std::size_t j) const noexcept { return m_values[indexOf(i, j)]; }
  double& at(std::size_t i, std::size_t j) noexcept { return m_values[indexOf(i, j)]; }

  const std::vector<double>& values() const noexcept { return m_values; }
  std::vector<double>& values() noexcept { return m_values; }

 private:
  std::size_t m_itemCount = 0;
  std::vector<double> m_values;
};

}  // namespace velmora::mantel
