// SPDX-License-Identifier: GPL-3.0-or-later
// A data set between R and the engine.
#include "r_records.h"

#include <stdexcept>

namespace velmora::rglue {

namespace {

// Reads NULL as no names, the reverse of what recordsToR writes for an empty list.
std::vector<std::string> stringsOf(SEXP value) {
  if (Rf_isNull(value)) return {};
  const Rcpp::CharacterVector strings(value);
  return std::vector<std::string>(strings.begin(), strings.end());
}

}  // namespace

// Allocates an R vector, so it must be called on the R thread. An empty list gives a vector of
// length 0, not NULL.
Rcpp::CharacterVector charactersOf(const std::vector<std::string>& strings) {
  return Rcpp::CharacterVector(strings.begin(), strings.end());
}

// R stores a matrix column by column, the engine row by row, so the states are rearranged: with 3
// markers, individual 1 at marker 2 (both from 0) goes to 1 * 3 + 2 = 5.
std::vector<int8_t> rowMajorStates(const Rcpp::IntegerMatrix& states) {
  const int n = states.nrow();
  const int m = states.ncol();
  // Widened before multiplying, as the product may pass the range of int: 50000 by 50000 is
  // 2500000000.
  std::vector<int8_t> rows(static_cast<std::size_t>(n) * static_cast<std::size_t>(m));
  // Markers are the outer loop to follow R's storage order. The first bad state reported is
  // therefore the first by marker, then by individual.
  for (int k = 0; k < m; ++k) {
    for (int i = 0; i < n; ++i) {
      const int state = states(i, k);
      int8_t& to = rows[static_cast<std::size_t>(i) * static_cast<std::size_t>(m) + static_cast<std::size_t>(k)];
      // NA is an ordinary int value to C++, the smallest one, so it is tested before the others
      // and replaced by a mark that fits in 8 bits.
      if (state == NA_INTEGER) {
        to = jobs::recordMissing;
      } else if (state == 0 || state == 1) {
        to = static_cast<int8_t>(state);
      } else {
        throw std::invalid_argument("the matrix holds " + std::to_string(state) + " for individual " +
                                    std::to_string(i + 1) + " at marker " + std::to_string(k + 1) +
                                    "; a state is 1, 0 or NA");
      }
    }
  }
  return rows;
}

Rcpp::List recordsToR(const jobs::DataSetRecords& records, const std::vector<std::string>& markerNames) {
  const int n = records.recordCount();
  const int m = records.markerCount;
  Rcpp::IntegerMatrix states(n, m);
  for (int i = 0; i < n; ++i) {
    const int8_t* row = records.states.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(m);
    for (int k = 0; k < m; ++k) states(i, k) = row[k] == jobs::recordMissing ? NA_INTEGER : row[k];
  }
  // R gets three codes in fixed places, which recordsFromR reads back by position; NA in the third
  // means that no missing code is set.
  Rcpp::IntegerVector codes = {records.presenceCode, records.absenceCode,
                               records.missingCode ? *records.missingCode : NA_INTEGER};
  const auto nullIfEmpty = [](const std::vector<std::string>& strings) -> SEXP {
    return strings.empty() ? R_NilValue : static_cast<SEXP>(charactersOf(strings));
  };
  // Region names are NULL for two levels even when the records hold some, since recordsOfImport
  // then fills them with empty strings.
  return Rcpp::List::create(
      Rcpp::Named("levels") = records.twoLevelAnalysis ? 2 : 3, Rcpp::Named("codes") = codes,
      Rcpp::Named("regions") = Rcpp::IntegerVector(records.regions.begin(), records.regions.end()),
      Rcpp::Named("populations") = Rcpp::IntegerVector(records.populations.begin(), records.populations.end()),
      Rcpp::Named("states") = states, Rcpp::Named("individual_names") = nullIfEmpty(records.individualNames),
      Rcpp::Named("population_names") = nullIfEmpty(records.populationNames),
      Rcpp::Named("region_names") = records.twoLevelAnalysis ? R_NilValue : nullIfEmpty(records.regionNames),
      Rcpp::Named("marker_names") = nullIfEmpty(markerNames),
      Rcpp::Named("notes") = charactersOf(records.notes));
}

jobs::DataSetRecords recordsOfImport(const formats::ImportedDataSet& imported) {
  const formats::MarkerTable& table = imported.table;
  const formats::DataSetNumbering& numbering = imported.numbering;
  jobs::DataSetRecords records;
  records.twoLevelAnalysis = !numbering.threeLevel;
  // The code is kept if the import met missing states. Otherwise it stays unset and travels to R
  // as NA.
  if (imported.missingCount > 0) records.missingCode = imported.missingCode;
  records.markerCount = table.markerCount;
  for (const formats::TableIndividual& individual : table.individuals) {
    // The numbering is stored per population, so this index serves both the table and the
    // numbering, whose values are repeated for each individual of the population.
    const auto p = static_cast<std::size_t>(individual.population);
    const formats::TablePopulation& population = table.populations[p];
    // With two levels the individuals share region 1.
    records.regions.push_back(numbering.threeLevel ? numbering.region[p] : 1);
    records.populations.push_back(numbering.population[p]);
    records.individualNames.push_back(individual.name);
    records.populationNames.push_back(population.name);
    // The index is tested because a population without a region holds -1. An empty name is still
    // pushed, so that the lists keep one entry per individual.
    records.regionNames.push_back(numbering.threeLevel && population.region >= 0
                                      ? table.regions[static_cast<std::size_t>(population.region)].name
                                      : std::string());
  }
  records.states.assign(table.states.begin(), table.states.end());
  return records;
}

std::vector<std::string> markerNamesOf(const formats::MarkerTable& table) {
  std::vector<std::string> names;
  // Goes by the marker count and asks the table for each name, so the result has one entry per
  // marker.
  for (int32_t k = 0; k < table.markerCount; ++k) names.push_back(table.markerName(static_cast<std::size_t>(k)));
  return names;
}

// The way back from recordsToR. The list has been in R's hands, so its sizes and states are
// checked again here.
std::shared_ptr<const jobs::DataSetRecords> recordsFromR(const Rcpp::List& x) {
  auto records = std::make_shared<jobs::DataSetRecords>();
  records->twoLevelAnalysis = Rcpp::as<int>(x["levels"]) == 2;
  const Rcpp::IntegerVector codes = x["codes"];
  records->presenceCode = codes[0];
  records->absenceCode = codes[1];
  if (codes[2] != NA_INTEGER) records->missingCode = codes[2];
  const Rcpp::IntegerVector regions = x["regions"];
  const Rcpp::IntegerVector populations = x["populations"];
  const Rcpp::IntegerMatrix states = x["states"];
  const int n = states.nrow();
  const int m = states.ncol();
  if (populations.size() != n || regions.size() != n) {
    throw std::invalid_argument("the data set's numbers do not fit its individuals");
  }
  records->regions.assign(regions.begin(), regions.end());
  records->populations.assign(populations.begin(), populations.end());
  records->markerCount = m;
  records->states = rowMajorStates(states);
  records->individualNames = stringsOf(x["individual_names"]);
  records->populationNames = stringsOf(x["population_names"]);
  records->regionNames = stringsOf(x["region_names"]);
  // When the records are named, names are given per individual and not per population, so their
  // number must equal the rows.
  if (records->named() && records->populationNames.size() != static_cast<std::size_t>(n)) {
    throw std::invalid_argument("the data set's names do not fit its individuals");
  }
  // A data set with missing states and no code of its own writes them as
  // velmora-convert does, -1, unless that is one of its codes.
  if (!records->missingCode) {
    // One missing state is enough to need a code, so the search ends at the first.
    for (int8_t state : records->states) {
      if (state == jobs::recordMissing) {
        // The loop tests both codes again after each step: with codes 1 and 0 the result is -1,
        // with -1 and 0 it is -2, and with -1 and -2 it is -3.
        int32_t code = -1;
        while (code == records->presenceCode || code == records->absenceCode) --code;
        records->missingCode = code;
        break;
      }
    }
  }
  return records;
}

}  // namespace velmora::rglue
