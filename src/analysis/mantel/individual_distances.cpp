// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/individual_distances.h"

namespace velmora::mantel {

// Lists the individuals of a run that have a fingerprint and builds the table of genetic distances
// between them. individualsOfRun adds to items and fingerprints together, so entry k of both is
// the same individual; individualDistances takes that list and fills one row of pairs per task,
// each writing only its own row.
RunIndividuals individualsOfRun(const std::vector<IndividualRow>& rows, const std::string& path,
                                const amova::PopulationNames& names) {
  RunIndividuals individuals;
  individuals.items.level = Level::individual;
  individuals.items.populationNames = names;
  int64_t leftOut = 0;
  for (const IndividualRow& row : rows) {
    if (row.fingerprint == 0) {
      ++leftOut;
      continue;
    }
    MantelItem item;
    item.number = row.record;
    item.population = row.population;
    item.name = row.individual;
    individuals.items.items.push_back(std::move(item));
    // Rows count fingerprints from 1, with 0 for none, and the list counts from 0: 7 is stored as
    // 6. Skipping the zeros above keeps -1 out of it.
    individuals.fingerprints.push_back(row.fingerprint - 1);
  }
  if (leftOut > 0) {
    individuals.notes.push_back("Note: " + std::to_string(leftOut) + (leftOut == 1 ? " record" : " records") +
                                " of " + path + " (left out by the missing-data filter) " +
                                (leftOut == 1 ? "has no fingerprint and takes" : "have no fingerprint and take") +
                                " no part.");
  }
  return individuals;
}

PairMatrix individualDistances(const amova::DistanceTriangle& distances, const std::vector<int32_t>& fingerprints,
                               const AnalysisControl& control) {
  const std::size_t n = fingerprints.size();
  PairMatrix pairs(n);
  ProgressMeter meter(control, "genetic distances", static_cast<int64_t>(n));
  runTasks(
      control, static_cast<int64_t>(n),
      [&](int64_t task, int) {
        const auto i = static_cast<std::size_t>(task);
        double* row = pairs.values().data() + pairs.rowOffset(i);
        // Fingerprints follow the order of the records, so the two numbers may come in either
        // order, or be equal when individuals share one.
        for (std::size_t j = i + 1; j < n; ++j) row[j - i - 1] = distances.at(fingerprints[i], fingerprints[j]);
        meter.add(1);
      },
      &meter);
  return pairs;
}

}  // namespace velmora::mantel
