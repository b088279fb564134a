// SPDX-License-Identifier: GPL-3.0-or-later
// The values the options of the diversity analysis take, and the words in
// which a value is refused, for velmora-diversity and the desktop program's
// dialog alike ("--ploidy takes diploid or haploid, not 'x'"). The
// permutations, seed and threads are option_rules.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/diversity/diversity_csv.h"
#include "analysis/diversity/diversity_settings.h"

namespace velmora::jobs {

// Each reader stores the value of `text` and returns "", or returns the
// refusal and leaves `value` as it was.
std::string readGroupBy(const std::string& text, diversity::GroupBy& value);
std::string readPloidy(const std::string& text, diversity::Ploidy& value);
std::string readPolymorphism(const std::string& text, diversity::PolymorphismRule& value);
std::string readLmMinAbsent(const std::string& text, int32_t& value);
std::string readDiversityTable(const std::string& text, std::optional<diversity::DiversityTableKind>& value);

}  // namespace velmora::jobs
