// The small pieces every printed form of the analyses is made of: numbers
// for people and for CSV, and columns.
#pragma once

#include <cstddef>
#include <string>

namespace velmora::amova {

// Returns `value` printed with printf `format`, "undefined" for NaN and "inf"/"-inf".
std::string formatNumber(const char* format, double value);

// Returns `value` printed with printf `format`, or `missing` when it is not finite.
std::string formatNumberOr(const char* format, double value, const std::string& missing);

// Returns `value` for CSV as the shortest text that reads back to the same
// double, or "NA" when it is not finite.
std::string csvNumber(double value);

// Returns `text` right-aligned in `width` columns (whole when longer).
std::string alignRight(const std::string& text, std::size_t width);

// Returns `text` left-aligned in `width` columns (whole when longer).
std::string alignLeft(const std::string& text, std::size_t width);

}  // namespace velmora::amova
