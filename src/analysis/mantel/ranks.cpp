// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/ranks.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace velmora::mantel {

std::vector<double> doubledRanks(const std::vector<double>& values, const AnalysisControl& control) {
  // The values with their places, in ascending order: a run of equal values
  // [below, upTo) takes the ranks below + 1 .. upTo, whose mean doubled is
  // below + upTo + 1. Sorting the pairs keeps every step in order through
  // memory, where looking each value up would not be for millions of them.
  std::vector<std::pair<double, uint32_t>> order(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) order[k] = {values[k], static_cast<uint32_t>(k)};
  std::sort(order.begin(), order.end());
  throwIfCancelled(control);
  std::vector<double> ranks(values.size());
  for (std::size_t below = 0; below < order.size();) {
    std::size_t upTo = below + 1;
    while (upTo < order.size() && order[upTo].first == order[below].first) ++upTo;
    const double rank = static_cast<double>(below) + static_cast<double>(upTo) + 1.0;
    for (std::size_t k = below; k < upTo; ++k) ranks[order[k].second] = rank;
    below = upTo;
  }
  return ranks;
}

}  // namespace velmora::mantel
