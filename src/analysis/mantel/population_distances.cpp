// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/population_distances.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "base/analysis_control.h"

namespace velmora::mantel {

// The order set here decides the order of the pairs in every matrix built from these items.
MantelItems populationsOf(const amova::AmovaDesign& design, const amova::PopulationNames& names) {
  MantelItems items;
  items.level = Level::population;
  items.populationNames = names;
  for (const amova::Population& population : design.populations) {
    // A population without individuals has no distance to any other, so it must not become an
    // item.
    if (population.size <= 0) continue;
    MantelItem item;
    item.number = population.number;
    item.population = population.number;
    // A population missing from `names` is still an item; its name just keeps its default.
    if (const auto found = names.find(population.number); found != names.end()) item.name = found->second;
    items.items.push_back(std::move(item));
  }
  std::sort(items.items.begin(), items.items.end(),
            [](const MantelItem& a, const MantelItem& b) { return a.number < b.number; });
  return items;
}

// Places each outcome by its population numbers, so the order of `pairwise.pairs` does not matter.
PairMatrix phiPTDistances(const amova::PairwiseResult& pairwise, const MantelItems& items, bool linearized) {
  std::map<int32_t, std::size_t> placeOf;
  for (std::size_t k = 0; k < items.size(); ++k) placeOf[items.items[k].number] = k;
  PairMatrix distances(items.size());
  // Compares only the number of pairs; with equal counts but other populations, placeOf.at throws
  // std::out_of_range below.
  if (pairwise.pairs.size() != distances.pairCount()) {
    throw std::logic_error("pairwise Phi_PT of other populations than the Mantel test's");
  }
  for (const amova::PairOutcome& pair : pairwise.pairs) {
    const std::size_t first = placeOf.at(pair.first);
    const std::size_t second = placeOf.at(pair.second);
    double value = pair.phiPT;
    if (std::isnan(value)) {
      // Items hold at least one individual each, so a total of 2 means one in each population.
      const bool singles = pair.firstSize + pair.secondSize <= 2;
      throw AnalysisRefused("Phi_PT of " + describePair(items, first, second) + " is undefined (" +
                            (singles ? "each holds a single individual, so nothing varies within them"
                                     : "all their individuals share one fingerprint") +
                            "); a Mantel test needs the genetic distance of every pair");
    }
    if (linearized) {
      // At 1 the divisor below would be 0, and beyond it the result would turn negative.
      if (value >= 1.0) {
        throw AnalysisRefused("Phi_PT of " + describePair(items, first, second) +
                              " is 1 (nothing varies within them), so Phi_PT / (1 - Phi_PT) is undefined; "
                              "use --genetic phi-pt");
      }
      // The divisor is worked out from the old value before the division is stored: 0.2 becomes
      // 0.2 / 0.8 = 0.25.
      value /= 1.0 - value;
    }
    // at() takes the two places in either order, so the pair need not list the lower number first.
    distances.at(first, second) = value;
  }
  return distances;
}

}  // namespace velmora::mantel
