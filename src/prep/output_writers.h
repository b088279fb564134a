// SPDX-License-Identifier: GPL-3.0-or-later
// The group file, the population files and the fingerprint file.
//
// Group file:       "·R·regions containing a total of·P·populations", then one
//                   line per region with populations: its running numbers, spaced.
// Population file:  "·n·fingerprints in population·k·" (n counts individuals),
//                   then "fingerprint count" for every fingerprint present.
// Fingerprint file: nine lines of explanation, an empty line, then per
//                   fingerprint "·f·", six spaces and its states joined by ","
//                   (a state not scored as the missing-value code).
#pragma once

#include <string>

#include "prep/data_set.h"
#include "prep/fingerprints.h"

namespace velmora {

// Writes the group file of `layout` at `path`. Throws EngineError(cannotWrite).
void writeGroupFile(const std::string& path, const PopulationLayout& layout);


// Writes one population file per population, in ascending running number.
// Throws EngineError(cannotWrite); files written before the failure stay.
void writePopulationFiles(const std::string& populationPathBase, const PopulationLayout& layout,
                          const FingerprintTable& fingerprints);

// Writes the fingerprint file of `fingerprints` at `path`. Throws EngineError(cannotWrite).
void writeFingerprintFile(const std::string& path, const FingerprintTable& fingerprints);

}  // namespace velmora
