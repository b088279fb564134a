// SPDX-License-Identifier: GPL-3.0-or-later
// The exports of a table to the formats the importers read: STRUCTURE,
// GenAlEx and CSV. Each returns the file's text (CR LF line ends), so that
// the desktop program and velmora-convert write the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "formats/marker_table.h"

namespace velmora::formats {

// Returns the table as a STRUCTURE file: the marker names, the recessive-allele
// row (0 for every marker: absence is recessive), then two rows per individual
// ("label popnum states"), the second repeating the first; -9 for missing.
// Populations are numbered 1, 2, ... in the table's order; blanks and control
// characters in names become "_" (and "_" goes before a first name that
// starts with the bytes of a byte-order mark). Read it with RECESSIVEALLELES=1, ONEROWPERIND=0, PLOIDY=2,
// MISSING=-9, LABEL=1, POPDATA=1, MARKERNAMES=1.
std::string structureText(const MarkerTable& table);

// Returns the STRUCTURE settings that read structureText(table), one per line.
std::string structureSettings(const MarkerTable& table);

// Returns the table as a GenAlEx binary (haploid) sheet in CSV with the title
// `title`: the individuals grouped by population (and the populations by
// region, when the table has regions), as GenAlEx needs; -1 for missing.
std::string genalexText(const MarkerTable& table, std::string_view title);

// Returns the table as CSV: "individual,population[,region],markers...",
// then one row per individual in the table's order; NA for missing.
std::string csvText(const MarkerTable& table);

}  // namespace velmora::formats
