// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/euclidean/analysis_distances.h"

#include "analysis/amova/amova_analysis.h"

namespace velmora::amova {

// Computes cross sums over distances held as a walked part and an optional remainder: the walked
// part is summed on its own, and the whole is derived from that result.
std::vector<double> walkedCrossSums(const AmovaDesign& design, const AnalysisDistances& distances,
                                    unsigned threadCount, std::stop_token stop) {
  return crossSums(design, *distances.walked, threadCount, stop);
}

std::vector<double> wholeCrossSums(const AmovaDesign& design, const AnalysisDistances& distances,
                                   const std::vector<double>& walked, unsigned threadCount,
                                   std::stop_token stop) {
  std::vector<double> whole = walked;
  // Without a remainder the walked sums are already the whole; otherwise both vectors follow the
  // same design and are added entry by entry.
  if (distances.remainder != nullptr) {
    const std::vector<double> rest = crossSums(design, *distances.remainder, threadCount, stop);
    for (std::size_t i = 0; i < whole.size(); ++i) whole[i] += rest[i];
  }
  return whole;
}

}  // namespace velmora::amova
