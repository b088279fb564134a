// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers in the cells of the Mantel test's input tables (coordinates,
// matrices): decimals with a point, as R and scripts write them, and whole
// numbers for populations and records.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace velmora::mantel {

// Returns whether `cell` is a finite decimal number ("12", "-0.5", "+3.25",
// "1e-3"), then stored in `value`.
inline bool readDecimal(std::string_view cell, double& value) {
  if (!cell.empty() && cell.front() == '+') {
    cell.remove_prefix(1);
    if (!cell.empty() && cell.front() == '-') return false;
  }
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), parsed);
  if (error != std::errc() || end != cell.data() + cell.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// Returns whether `cell` is a whole number from 1 to `largest`, then stored in `value`.
inline bool readItemNumber(std::string_view cell, int64_t largest, int32_t& value) {
  int64_t parsed = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), parsed);
  if (cell.empty() || error != std::errc() || end != cell.data() + cell.size() || parsed < 1 || parsed > largest) {
    return false;
  }
  value = static_cast<int32_t>(parsed);
  return true;
}

// The largest population or record number the tables may hold.
inline constexpr int64_t largestItemNumber = 2147483647;

}  // namespace velmora::mantel
