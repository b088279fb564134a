// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/pair_matrix.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace velmora::mantel {

PairMatrix::PairMatrix(std::size_t itemCount, double fill)
    : m_itemCount(itemCount), m_values(pairCountOf(itemCount), fill) {}

PairMatrix::PairMatrix(std::size_t itemCount, std::vector<double>&& values)
    : m_itemCount(itemCount), m_values(std::move(values)) {
  if (m_values.size() != pairCountOf(itemCount)) {
    throw std::invalid_argument("the values of " + std::to_string(m_values.size()) + " pairs for " +
                                std::to_string(itemCount) + " items");
  }
}

std::pair<std::size_t, std::size_t> PairMatrix::pairAt(std::size_t index) const noexcept {
  // Row i starts at i(2n - i - 1)/2; solving for i gives a guess that the
  // loops below correct by at most one either way, whatever the rounding.
  const double n = static_cast<double>(m_itemCount);
  const double root = std::sqrt((2.0 * n - 1.0) * (2.0 * n - 1.0) - 8.0 * static_cast<double>(index));
  auto i = static_cast<std::size_t>(std::max(0.0, std::floor(((2.0 * n - 1.0) - root) / 2.0)));
  while (i > 0 && rowOffset(i) > index) --i;
  while (i + 1 < m_itemCount && rowOffset(i + 1) <= index) ++i;
  return {i, i + 1 + (index - rowOffset(i))};
}

}  // namespace velmora::mantel
