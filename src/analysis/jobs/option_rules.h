// SPDX-License-Identifier: GPL-3.0-or-later
// The values the analyses' options take, and the words in which a value is
// refused. The command lines and the desktop program's dialogs read the
// user's text with these same rules, so that a value one takes the other
// takes too, and a refusal reads the same in both ("--permutations takes a
// whole number from 0 to 100000000, not 'x'").
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "analysis/amova/p_value_adjustment.h"
#include "analysis/euclidean/distance_correction.h"

namespace velmora::jobs {

// Returns whether `text` is a whole number in [low, high], then stored in
// `value`; `value` keeps what it held otherwise.
template <class Integer>
bool parseNumber(const std::string& text, Integer low, Integer high, Integer& value) {
  const char* end = text.data() + text.size();
  Integer parsed{};
  auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
  if (text.empty() || ec != std::errc() || ptr != end || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// Each reader stores the value of `text` and returns "", or returns the
// refusal and leaves `value` as it was.
std::string readPermutations(const std::string& text, int64_t& value);
std::string readSeed(const std::string& text, uint64_t& value);
std::string readThreads(const std::string& text, unsigned& value);
std::string readAxes(const std::string& text, int& value);
std::string readCorrection(const std::string& text, amova::DistanceCorrection& value);
std::string readAdjustment(const std::string& text, amova::PValueAdjustment& value);

// The largest number of permutations an analysis takes.
inline constexpr int64_t largestPermutationCount = 100000000;

}  // namespace velmora::jobs
