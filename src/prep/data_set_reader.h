// SPDX-License-Identifier: GPL-3.0-or-later
// The data set reader: the first stage of a run.
//
// A data set is a text of numeric fields: N, M, the presence code, the
// absence code, then N records (three-level: region, population, M states;
// two-level: population, M states). Fields are separated by blanks, line
// breaks or one comma (with or without blanks around it); a field is an
// optional sign, digits, and an optional point and fraction, rounded to the
// nearest whole number (a half to the even neighbour). Anything after the
// last field of the N-th record is not read.
//
// With a missing-value code (a number other than both marker codes), a state
// equal to it is read as not scored; without one, such a state is the
// marker-code failure like any other.
//
// The reader never sizes a table from the header's counts alone: tables grow
// with the records actually read, so a header that claims far more than the
// file holds fails at the end of the file in bounded memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "prep/data_set.h"

namespace velmora {

// Reads the data file at `path`; returns its tables. Throws EngineError:
// markerCode for a state equal to neither code (nor `missingCode`),
// cannotOpen, malformedInput, limitExceeded or outOfMemory for every other
// failure, malformedInput also when `missingCode` equals a marker code.
DataSet readDataSet(const std::string& path, bool twoLevelAnalysis,
                    std::optional<int32_t> missingCode = std::nullopt);

// Reads a data set held in memory, as readDataSet() reads a file.
DataSet readDataSetFromText(std::string_view text, bool twoLevelAnalysis,
                            std::optional<int32_t> missingCode = std::nullopt);

}  // namespace velmora
