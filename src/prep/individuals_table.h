// SPDX-License-Identifier: GPL-3.0-or-later
// The individuals of a run as its individuals file lists them
// (runfiles/individuals_file.h): every record of the data file with its
// population, region and fingerprint, named by a labels file when there is one.
#pragma once

#include <cstdint>
#include <vector>

#include "prep/data_set.h"
#include "prep/fingerprints.h"
#include "runfiles/individuals_file.h"
#include "runfiles/labels.h"

namespace velmora {

// Where every record of the data file stands, taken before the missing-data
// filters leave some out: the filters keep every population's running number,
// so a record left out keeps its population.
struct RecordPlaces {
  bool twoLevelAnalysis = false;
  std::vector<int16_t> regionOf;      // per record, its region within the file
  std::vector<int16_t> populationOf;  // per record, its population within its region
};

// Returns the places of the records of `dataSet`, read and not yet filtered.
RecordPlaces recordPlacesOf(const DataSet& dataSet);

// Returns one row per record of `places`: its population and region by the
// running numbers of `kept` (the data set after the filters), its
// fingerprint in `fingerprints` (0 when the filters left it out), and its
// names in `labels` (may be null: no names).
std::vector<IndividualRow> individualRowsOf(const RecordPlaces& places, const DataSet& kept,
                                            const FingerprintTable& fingerprints, const Labels* labels);

}  // namespace velmora
