// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/ranks.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace velmora::mantel {

namespace {

using Entry = std::pair<double, uint32_t>;

constexpr std::size_t smallestRun = std::size_t{1} << 16;

// Sorts `order` on the workers of `control`: runs sorted side by side, then
// merged pairwise. The places make every entry distinct, so the order does
// not depend on the runs.
void sortOnWorkers(std::vector<Entry>& order, const AnalysisControl& control) {
  std::size_t runs = 1;
  while (runs < static_cast<std::size_t>(workerCount(control)) && order.size() / (runs * 2) >= smallestRun) runs *= 2;
  const auto boundary = [&](std::size_t k) { return order.begin() + static_cast<std::ptrdiff_t>(k * order.size() / runs); };
  runTasks(control, static_cast<int64_t>(runs), [&](int64_t task, int) {
    std::sort(boundary(static_cast<std::size_t>(task)), boundary(static_cast<std::size_t>(task) + 1));
  });
  for (std::size_t width = 1; width < runs; width *= 2) {
    runTasks(control, static_cast<int64_t>(runs / (2 * width)), [&](int64_t task, int) {
      const std::size_t first = static_cast<std::size_t>(task) * 2 * width;
      std::inplace_merge(boundary(first), boundary(first + width), boundary(first + 2 * width));
    });
  }
}

}  // namespace

std::vector<double> doubledRanks(const std::vector<double>& values, const AnalysisControl& control) {
  // The values with their places, in ascending order: a run of equal values
  // [below, upTo) takes the ranks below + 1 .. upTo, whose mean doubled is
  // below + upTo + 1. Sorting the pairs keeps every step in order through
  // memory, where looking each value up would not be for millions of them.
  std::vector<Entry> order(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) order[k] = {values[k], static_cast<uint32_t>(k)};
  sortOnWorkers(order, control);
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
