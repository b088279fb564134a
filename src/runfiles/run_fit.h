// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a file that names or lists the individuals of a run belongs to it:
// a labels file (run_fit is the one check every command line makes before it
// takes names from one), and an individuals file.
//
// A labels file fits a list of the run's records (an individuals file, or
// the data set's own records) when it has as many records and each record
// is in the same population and, with regions, the same region. With only
// the group and population files at hand, it fits when every population it
// names is in the group file and has at least as many records as the
// population file counts individuals (the missing-data filter may have left
// some records out of the run), and every population with individuals has
// records in it. Each check throws FileError naming the labels file's row
// and column of the first disagreement.
#pragma once

#include <string>
#include <vector>

#include "runfiles/individuals_file.h"
#include "runfiles/labels.h"
#include "runfiles/run_file_readers.h"

namespace velmora {

// Checks `labels` against the records `rows`, read from `rowsPath`.
void checkLabelsFit(const Labels& labels, const std::vector<IndividualRow>& rows, const std::string& rowsPath);

// Checks `labels` against the run of group file `group` (read from
// `groupPath`) and `design` (its population files BASEk.pop, `populationBase`).
void checkLabelsFit(const Labels& labels, const amova::GroupFile& group, const std::string& groupPath,
                    const amova::AmovaDesign& design, const std::string& populationBase);

// Checks that the individuals file `rows` (read from `rowsPath`) is that of
// the run of `design`: every population's fingerprints carried by as many
// individuals as its population file counts. Throws FileError naming the
// individuals file's row of the first disagreement.
void checkIndividualsFit(const std::vector<IndividualRow>& rows, const std::string& rowsPath,
                         const amova::AmovaDesign& design, const std::string& populationBase);

}  // namespace velmora
