// SPDX-License-Identifier: GPL-3.0-or-later
// A data set between R and the engine. R holds it as a list of plain parts
// (levels, codes c(presence, absence, missing), per individual its region
// and population numbers, an integer matrix of 1, 0 and NA, and the names
// when it has them); the engine as DataSetRecords, of which the job layer
// makes the text the engine's reader reads.
#pragma once

#include <Rcpp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/jobs/data_set_records.h"
#include "formats/data_set_import.h"

namespace velmora::rglue {

// Returns the character vector of `strings`.
Rcpp::CharacterVector charactersOf(const std::vector<std::string>& strings);

// Returns the states of the R integer matrix `states` (individuals in rows)
// row by row, NA as jobs::recordMissing. Throws std::invalid_argument for a
// state other than 1, 0 and NA.
std::vector<int8_t> rowMajorStates(const Rcpp::IntegerMatrix& states);

// Returns the R list of `records`, with `markerNames` (empty: none).
Rcpp::List recordsToR(const jobs::DataSetRecords& records, const std::vector<std::string>& markerNames);

// Returns the records of an import (or of a table made in R), numbered as
// velmora-convert numbers them: its missing code only when a state is missing.
jobs::DataSetRecords recordsOfImport(const formats::ImportedDataSet& imported);

// Returns the marker names of an import.
std::vector<std::string> markerNamesOf(const formats::MarkerTable& table);

// Returns the records of the R list `x` (as recordsToR() makes it).
std::shared_ptr<const jobs::DataSetRecords> recordsFromR(const Rcpp::List& x);

}  // namespace velmora::rglue
