// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/ranks.h"

#include <algorithm>

namespace velmora::mantel {

namespace {

constexpr int64_t valuesPerTask = 65536;

}  // namespace

std::vector<double> doubledRanks(const std::vector<double>& values, const AnalysisControl& control) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  throwIfCancelled(control);
  // A value with `below` smaller values and `upTo` values not larger takes
  // the ranks below + 1 .. upTo, whose mean doubled is below + upTo + 1.
  std::vector<double> ranks(values.size());
  const auto count = static_cast<int64_t>(values.size());
  runTasks(control, (count + valuesPerTask - 1) / valuesPerTask, [&](int64_t task, int) {
    const int64_t end = std::min(count, (task + 1) * valuesPerTask);
    for (int64_t k = task * valuesPerTask; k < end; ++k) {
      const double value = values[static_cast<std::size_t>(k)];
      const auto range = std::equal_range(sorted.begin(), sorted.end(), value);
      ranks[static_cast<std::size_t>(k)] =
          static_cast<double>(range.first - sorted.begin()) + static_cast<double>(range.second - sorted.begin()) + 1.0;
    }
  });
  return ranks;
}

}  // namespace velmora::mantel
