// SPDX-License-Identifier: GPL-3.0-or-later
// The values the options of the Mantel test take, and the words in which a
// value is refused, for velmora-mantel and the desktop program's dialog
// alike ("--geographic takes km, log-km or planar, not 'x'"). The
// permutations, seed, threads and correction are option_rules.h's.
#pragma once

#include <string>

#include "analysis/mantel/great_circle.h"
#include "analysis/mantel/mantel_analysis.h"
#include "analysis/mantel/mantel_items.h"
#include "analysis/mantel/mantel_report.h"

namespace velmora::jobs {

// Each reader stores the value of `text` and returns "", or returns the
// refusal and leaves `value` as it was.
std::string readMantelLevel(const std::string& text, mantel::Level& value);
// phi-pt, linearized or distance.
std::string readGeneticDistance(const std::string& text, mantel::GeneticSource& value);
std::string readGeography(const std::string& text, mantel::Geography& value);
std::string readMantelMethod(const std::string& text, mantel::Method& value);

// Returns the word of each value as the options take it ("log-km", ...).
const char* levelWord(mantel::Level level);
const char* geneticWord(mantel::GeneticSource source);
const char* geographyWord(mantel::Geography geography);
const char* methodWord(mantel::Method method);

}  // namespace velmora::jobs
