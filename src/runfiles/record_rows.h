// SPDX-License-Identifier: GPL-3.0-or-later
// What the labels file and the individuals file share: comma-separated rows
// under a header of their own, one row per record of the data set, in order
// from 1, with the population and region numbers in the run's ranges. Each
// file keeps its own words for its header and its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora {

class DelimitedReader;
class TextSource;

namespace record_rows {

inline constexpr int64_t maxRecords = 32767;
inline constexpr int64_t maxPopulationNumber = 10000;
inline constexpr int64_t maxRegionNumber = 100;

// Reads the header row of `source` through `reader`; throws FileError
// unless it reads `header` ("the file is empty; it must start with HEADER",
// "the header must read HEADER").
void readHeader(DelimitedReader& reader, const TextSource& source, std::string_view header);

// Reads the next row that is not blank; returns false at the end. Throws
// FileError unless it holds `columns` cells: `widthRule` says how many
// ("a labels row holds six cells"), after "the row ends early; " for a
// short row.
bool nextRow(DelimitedReader& reader, std::size_t columns, std::string_view widthRule);

// Returns cell `index` of the current row as a whole number from `low` to
// `high` (0 for an empty cell when `mayBeEmpty`), or throws FileError naming
// `what` ("the population").
int32_t numberCell(const DelimitedReader& reader, std::size_t index, int64_t low, int64_t high, const char* what,
                   bool mayBeEmpty = false);

// Returns the record number in the first cell of the current row, or throws
// FileError unless it is `expected`, the one that should follow.
int32_t recordCell(const DelimitedReader& reader, int64_t expected);

}  // namespace record_rows
}  // namespace velmora
