// SPDX-License-Identifier: GPL-3.0-or-later
// The printed forms of a PCoA: for people, the eigenvalues with percent and
// cumulative percent, then the coordinates of each fingerprint with the
// populations it occurs in; for scripts, two CSV tables
// (axis,eigenvalue,percent and fingerprint,weight,axis_1,...,axis_K), or
// with the run's individuals file the second per individual:
// record,individual,population,population_name,fingerprint,axis_1,...,axis_K.
//
// The desktop program shows and saves exactly these texts.
#pragma once

#include <string>
#include <vector>

#include "analysis/pcoa/pcoa.h"
#include "runfiles/individuals_file.h"
#include "runfiles/population_names.h"

namespace velmora::amova {

// Returns the tables for people of `result`, computed from `distancePath`; notes first.
std::string formatPcoaReport(const PcoaResult& result, const std::string& distancePath,
                             const PopulationNames& populationNames = {});

// Returns the two CSV tables, separated by an empty line (notes are not part of it).
std::string formatPcoaCsv(const PcoaResult& result);

// Returns the two CSV tables with the coordinates per individual of
// `individuals` (the run's individuals file); the individuals the
// missing-data filter left out have none and are left out.
std::string formatPcoaIndividualsCsv(const PcoaResult& result, const std::vector<IndividualRow>& individuals);

// Returns the notes of `result` for the output: those of its input and, for
// distances that are not Euclidean, what the percents are of.
std::vector<std::string> pcoaNotes(const PcoaResult& result);

}  // namespace velmora::amova
