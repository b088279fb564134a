// SPDX-License-Identifier: GPL-3.0-or-later
// What the importers share: whole numbers in cells and the guards against
// hostile inputs.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "prep/data_set.h"
#include "base/delimited_reader.h"
#include "base/file_error.h"
#include "formats/marker_table.h"

namespace velmora::formats::detail {

// More names than any data set can number: a guard against hostile inputs,
// well above the real limits checked when the table is numbered.
inline constexpr std::size_t maxDistinctPopulations = 10000;
inline constexpr std::size_t maxDistinctRegions = 255;

// Returns whether `cell` is a whole number (optional sign, digits), stored in `value`.
inline bool parseWhole(std::string_view cell, int64_t& value) {
  if (!cell.empty() && cell.front() == '+') {
    cell.remove_prefix(1);
    if (cell.empty() || cell.front() == '-') return false;
  }
  const char* end = cell.data() + cell.size();
  auto [ptr, ec] = std::from_chars(cell.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Returns cell `index` of the reader's row as a whole number from `low` to
// `high`; throws naming `what` otherwise.
inline int64_t wholeCell(const DelimitedReader& reader, std::size_t index, int64_t low, int64_t high,
                         const std::string& what) {
  int64_t value = 0;
  const std::string_view cell = reader.cell(index);
  if (cell.empty()) reader.fail(index + 1, what + " is missing");
  if (!parseWhole(cell, value)) reader.fail(index + 1, what + " " + quotedForMessage(cell) + " is not a whole number");
  if (value < low || value > high) {
    reader.fail(index + 1, what + " is " + std::string(cell) + "; it must be from " + std::to_string(low) + " to " +
                               std::to_string(high));
  }
  return value;
}

}  // namespace velmora::formats::detail
