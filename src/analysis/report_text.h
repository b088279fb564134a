// SPDX-License-Identifier: GPL-3.0-or-later
// The small pieces every printed form of the analyses is made of: numbers
// for people and for CSV, and columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::amova {

// Returns `value` printed with printf `format`, "undefined" for NaN and "inf"/"-inf".
std::string formatNumber(const char* format, double value);

// Returns `value` printed with printf `format`, or `missing` when it is not
// finite. A value that prints as zero carries no sign: never "-0.0000".
std::string formatNumberOr(const char* format, double value, const std::string& missing);

// Returns the printf format of `decimals` fixed decimals: "%.4f" for 4.
std::string decimalsFormat(int decimals);

// Returns the decimals a p-value of `permutations` permutations is printed
// with: as many as its smallest possible value, 1 / (1 + permutations), needs
// (3 up to 999 permutations, 4 up to 9999, ...), at least 3, at most
// `maxDecimals` (3 or more).
int pValueDecimals(int64_t permutations, int maxDecimals);

// Returns `value` for CSV as the shortest text that reads back to the same
// double ("0" for -0), or "NA" when it is not finite.
std::string csvNumber(double value);

// Returns `count` and the noun for that many: "1 pair", "0 pairs", "3 loci".
std::string counted(int64_t count, const std::string& one, const std::string& many);

// Returns the number of characters (code points) of UTF-8 `text`.
std::size_t characterCount(const std::string& text);

// Returns the first `count` characters of UTF-8 `text` (all of it when shorter).
std::string firstCharacters(const std::string& text, std::size_t count);

// Returns `text` right-aligned in `width` characters (whole when longer).
std::string alignRight(const std::string& text, std::size_t width);

// Returns `text` left-aligned in `width` characters (whole when longer).
std::string alignLeft(const std::string& text, std::size_t width);

}  // namespace velmora::amova
