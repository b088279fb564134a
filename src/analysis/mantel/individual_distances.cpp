// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/individual_distances.h"

#include <map>

#include "base/file_error.h"

namespace velmora::mantel {

namespace {

std::string individualCount(int64_t count) {
  return std::to_string(count) + (count == 1 ? " individual" : " individuals");
}

}  // namespace

RunIndividuals individualsOfRun(const std::vector<IndividualRow>& rows, const std::string& path,
                                const amova::AmovaDesign& design, const amova::PopulationNames& names) {
  RunIndividuals individuals;
  individuals.items.level = Level::individual;
  individuals.items.populationNames = names;
  std::map<int32_t, const amova::Population*> populationOf;
  for (const amova::Population& population : design.populations) populationOf[population.number] = &population;
  std::map<std::pair<int32_t, int32_t>, int64_t> counted;  // (population, fingerprint from 0) -> individuals
  int64_t leftOut = 0;
  for (const IndividualRow& row : rows) {
    if (row.fingerprint == 0) {
      ++leftOut;
      continue;
    }
    if (!populationOf.count(row.population)) {
      throw FileError(path, row.row, 3,
                        "population " + std::to_string(row.population) +
                            " holds no individuals in the run's population files; the individuals file is "
                            "another run's");
    }
    if (row.fingerprint > design.fingerprintCount) {
      throw FileError(path, row.row, 7,
                        "fingerprint " + std::to_string(row.fingerprint) + " is beyond the " +
                            std::to_string(design.fingerprintCount) +
                            " fingerprints of the distance file; the individuals file is another run's");
    }
    if (names.empty() && !row.populationName.empty()) {
      individuals.items.populationNames.emplace(row.population, row.populationName);
    }
    ++counted[{row.population, row.fingerprint - 1}];
    MantelItem item;
    item.number = row.record;
    item.population = row.population;
    item.name = row.individual;
    individuals.items.items.push_back(std::move(item));
    individuals.fingerprints.push_back(row.fingerprint - 1);
  }
  for (const amova::Population& population : design.populations) {
    for (std::size_t k = 0; k < population.fingerprints.size(); ++k) {
      const auto found = counted.find({population.number, population.fingerprints[k]});
      const int64_t here = found == counted.end() ? 0 : found->second;
      if (here != population.counts[k]) {
        throw FileError(path, 0, 0,
                          "population " + std::to_string(population.number) + " holds " +
                              individualCount(population.counts[k]) + " of fingerprint " +
                              std::to_string(population.fingerprints[k] + 1) + " in its population file and " +
                              std::to_string(here) + " here; the individuals file is another run's");
      }
      if (found != counted.end()) counted.erase(found);
    }
  }
  if (!counted.empty()) {
    const auto& [key, count] = *counted.begin();
    throw FileError(path, 0, 0,
                      "population " + std::to_string(key.first) + " holds " + individualCount(count) +
                          " of fingerprint " + std::to_string(key.second + 1) +
                          " here and none in its population file; the individuals file is another run's");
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
        for (std::size_t j = i + 1; j < n; ++j) row[j - i - 1] = distances.at(fingerprints[i], fingerprints[j]);
        meter.add(1);
      },
      &meter);
  return pairs;
}

}  // namespace velmora::mantel
