// SPDX-License-Identifier: GPL-3.0-or-later
#include "prep/data_set.h"

#include <algorithm>

namespace velmora {

// The extra row and column let the 1-based numbers index directly: 100 regions of 100 populations
// take 101 x 101 elements.
PopulationLayout::PopulationLayout(int regionCapacity, int populationCapacity)
    : m_populationCapacity(populationCapacity),
      m_populationsInRegion(static_cast<std::size_t>(regionCapacity) + 1, 0),
      m_sizes((static_cast<std::size_t>(regionCapacity) + 1) * (static_cast<std::size_t>(populationCapacity) + 1), 0) {}

int32_t PopulationLayout::addMember(int region, int population) {
  // Regions are stored one after another: with a capacity of 100, region 2, population 3 is
  // element 2 x 101 + 3 = 205.
  int32_t& size = m_sizes[static_cast<std::size_t>(region) * (static_cast<std::size_t>(m_populationCapacity) + 1) +
                          static_cast<std::size_t>(population)];
  ++size;
  m_regionCount = std::max<int32_t>(m_regionCount, region);
  int32_t& populations = m_populationsInRegion[static_cast<std::size_t>(region)];
  // This is the highest number, not a count: a lone population 5 makes populations 1 to 4 exist
  // with size 0.
  populations = std::max<int32_t>(populations, population);
  return size;
}

// Only the numbers are taken over, not the sizes, and they must fit this layout's capacity.
void PopulationLayout::includePopulationsOf(const PopulationLayout& other) {
  m_regionCount = std::max(m_regionCount, other.regionCount());
  for (int r = 1; r <= other.regionCount(); ++r) {
    int32_t& populations = m_populationsInRegion[static_cast<std::size_t>(r)];
    populations = std::max(populations, other.populationsInRegion(r));
  }
}

void PopulationLayout::finish() {
  m_firstNumber.assign(static_cast<std::size_t>(m_regionCount) + 2, 0);
  m_populationTotal = 0;
  m_largestPopulationSize = 0;
  for (int r = 1; r <= m_regionCount; ++r) {
    // Regions with 3 and 2 populations start at 0 and 3, so population 1 of region 2 has running
    // number 4.
    m_firstNumber[static_cast<std::size_t>(r)] = m_populationTotal;
    m_populationTotal += populationsInRegion(r);
    for (int p = 1; p <= populationsInRegion(r); ++p) {
      m_largestPopulationSize = std::max(m_largestPopulationSize, populationSize(r, p));
    }
  }
  m_firstNumber[static_cast<std::size_t>(m_regionCount) + 1] = m_populationTotal;
}

}  // namespace velmora
