// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/option_rules.h"

#include <optional>

#include "analysis/pcoa/pcoa.h"

namespace velmora::jobs {

// Reads the options that several analyses share. Numbers go through parseNumber(), which needs the
// whole text to be digits within inclusive bounds, so "10x" and "+5" are refused; corrections and
// adjustments are matched by name. Zero permutations are accepted, while threads and axes start at
// 1.
std::string readPermutations(const std::string& text, int64_t& value) {
  if (parseNumber<int64_t>(text, 0, largestPermutationCount, value)) return {};
  return "--permutations takes a whole number from 0 to " + std::to_string(largestPermutationCount) + ", not '" +
         text + "'";
}

// The bounds span the whole type, so a larger number such as 18446744073709551616 is refused by
// the overflow error of from_chars, not by the range check. A minus sign is refused too, the type
// being unsigned.
std::string readSeed(const std::string& text, uint64_t& value) {
  if (parseNumber<uint64_t>(text, 0, UINT64_MAX, value)) return {};
  return "--seed takes a whole number from 0 to 18446744073709551615, not '" + text + "'";
}

std::string readThreads(const std::string& text, unsigned& value) {
  if (parseNumber<unsigned>(text, 1, 4096, value)) return {};
  return "--threads takes a whole number from 1 to 4096, not '" + text + "'";
}

std::string readAxes(const std::string& text, int& value) {
  if (parseNumber<int>(text, 1, amova::largestAxisCount, value)) return {};
  return "--axes takes a whole number from 1 to " + std::to_string(amova::largestAxisCount) + ", not '" + text + "'";
}

// Matches against correctionWord(), but the loop's kinds and the refusal are written out, so a new
// correction must be added to both.
std::string readCorrection(const std::string& text, amova::DistanceCorrection& value) {
  for (const amova::DistanceCorrection kind :
       {amova::DistanceCorrection::none, amova::DistanceCorrection::cailliez, amova::DistanceCorrection::lingoes}) {
    if (text == amova::correctionWord(kind)) {
      value = kind;
      return {};
    }
  }
  return "--correction takes none, cailliez or lingoes, not '" + text + "'";
}

std::string readAdjustment(const std::string& text, amova::PValueAdjustment& value) {
  const std::optional<amova::PValueAdjustment> method = amova::adjustmentNamed(text);
  if (!method) return "--adjust takes none, bonferroni, holm or fdr, not '" + text + "'";
  value = *method;
  return {};
}

}  // namespace velmora::jobs
