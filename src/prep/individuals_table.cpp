// SPDX-License-Identifier: GPL-3.0-or-later
#include "prep/individuals_table.h"

namespace velmora {

// Builds the per-record listing in two steps: recordPlacesOf copies region and population indices
// while the data set still holds every record, and individualRowsOf later joins those copies with
// the filtered data set, its fingerprints and the optional labels.
RecordPlaces recordPlacesOf(const DataSet& dataSet) {
  return RecordPlaces{dataSet.twoLevelAnalysis, dataSet.regionOf, dataSet.populationOf};
}

std::vector<IndividualRow> individualRowsOf(const RecordPlaces& places, const DataSet& kept,
                                            const FingerprintTable& fingerprints, const Labels* labels) {
  const std::size_t recordCount = places.regionOf.size();
  std::vector<IndividualRow> rows(recordCount);
  for (std::size_t r = 0; r < recordCount; ++r) {
    IndividualRow& row = rows[r];
    row.record = static_cast<int32_t>(r) + 1;
    row.population = kept.layout.populationNumber(places.regionOf[r], places.populationOf[r]);
    row.region = places.twoLevelAnalysis ? 0 : places.regionOf[r];
    if (labels != nullptr && r < labels->records().size()) {
      const LabelRecord& named = labels->records()[r];
      row.individual = named.individual;
      row.populationName = named.populationName;
      if (!places.twoLevelAnalysis) row.regionName = named.regionName;
    }
  }
  for (int32_t i = 1; i <= kept.individualCount; ++i) {
    // Fingerprints are indexed by kept individual, so recordNumberOf leads back to the record:
    // with only record 2 left out, individual 2 fills rows[2] and rows[1] keeps its initial
    // fingerprint.
    rows[static_cast<std::size_t>(kept.recordNumberOf(i)) - 1].fingerprint =
        fingerprints.fingerprintOf[static_cast<std::size_t>(i) - 1];
  }
  return rows;
}

}  // namespace velmora
