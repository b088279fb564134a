// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/amova/clone_correction.h"

namespace velmora::amova {

// Works on a copy, rebuilding sizes from the bottom up: populations, then regions, then the whole
// design. Counts {5, 1, 2} become {1, 1, 1}, so the size falls from 8 to 3.
AmovaDesign cloneCorrected(const AmovaDesign& design) {
  AmovaDesign corrected = design;
  corrected.individualCount = 0;
  for (Population& population : corrected.populations) {
    population.counts.assign(population.fingerprints.size(), 1);
    population.size = static_cast<int64_t>(population.fingerprints.size());
  }
  // Must follow the loop above, since it sums the new population sizes over each region's
  // contiguous index range.
  for (Region& region : corrected.regions) {
    region.size = 0;
    for (int32_t p = region.firstPopulation; p < region.firstPopulation + region.populationCount; ++p) {
      region.size += corrected.populations[static_cast<std::size_t>(p)].size;
    }
    corrected.individualCount += region.size;
  }
  return corrected;
}

std::string cloneCorrectionLine(int64_t before, int64_t after) {
  return "Clone-corrected: each distinct fingerprint counts once in each population, " + std::to_string(after) +
         (after == 1 ? " individual" : " individuals") + " instead of " + std::to_string(before);
}

}  // namespace velmora::amova
