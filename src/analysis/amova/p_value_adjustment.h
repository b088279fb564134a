// SPDX-License-Identifier: GPL-3.0-or-later
// The p-values of a family of tests adjusted for their number, as R's
// p.adjust adjusts them: Bonferroni (min(1, n p)), Holm's step-down
// (cumulative maxima of (n + 1 - i) p_(i)) and Benjamini and Hochberg's
// false discovery rate (cumulative minima of n / i p_(i) from the largest).
// Undefined p-values (NaN) are no member of the family and stay undefined.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::amova {

enum class PValueAdjustment { none, bonferroni, holm, fdr };

inline constexpr PValueAdjustment pValueAdjustments[] = {PValueAdjustment::none, PValueAdjustment::bonferroni,
                                                         PValueAdjustment::holm, PValueAdjustment::fdr};

// Returns `pValues` adjusted by `method`, in their order; the family is the
// values that are not NaN.
std::vector<double> adjustPValues(const std::vector<double>& pValues, PValueAdjustment method);

// Returns the method's word on the command line ("none", "bonferroni", "holm", "fdr").
const char* adjustmentWord(PValueAdjustment method);

// Returns the method's name for people ("Holm", "Benjamini-Hochberg FDR", ...).
const char* adjustmentTitle(PValueAdjustment method);

// Returns the method whose word is `word`, or nothing.
std::optional<PValueAdjustment> adjustmentNamed(std::string_view word);

}  // namespace velmora::amova
