// SPDX-License-Identifier: GPL-3.0-or-later
// Fingerprint extraction: the distinct marker rows of a data set.
//
// Fingerprints are numbered 1..F in the order in which they first occur in
// the file. Rows are found by hashing the packed rows, so the stage takes time
// linear in N x M. Per population it keeps only what the population files
// list: each fingerprint that occurs there, in ascending number, with its count.
//
// Two individuals carry the same fingerprint only when every state is equal,
// a state not scored counting as a state of its own: rows that differ only
// where one of them is missing are different fingerprints.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "prep/data_set.h"

namespace velmora {

struct FingerprintCount {
  int32_t fingerprint;  // 1..F
  int32_t count;        // members of the population that carry it (at least 1)
};

// The fingerprints of a data set: what the distance stage and the writers read.
struct FingerprintTable {
  int32_t presenceCode = 0;
  int32_t absenceCode = 0;
  std::optional<int32_t> missingCode;  // the code a state not scored is written with
  MarkerRows rows;                     // row f = fingerprint f, F rows of M markers
  std::vector<uint8_t> isDuplicate;    // per individual: 1 when an earlier one has its states
  std::vector<int32_t> fingerprintOf;  // per individual: its fingerprint number 1..F
  std::vector<int32_t> firstRecord;    // per fingerprint: the data file's record of its first carrier
  // Index k = running population number (1..populationTotal); element 0 unused.
  std::vector<std::vector<FingerprintCount>> countsByPopulation;

  // Returns F, the number of fingerprints.
  int32_t fingerprintCount() const { return rows.rowCount; }
  // Returns M, the number of markers of every fingerprint.
  int32_t markerCount() const { return rows.markerCount; }
};

// Called with "Row i": 1..N for the marking pass, then 1..N for the counting pass.
using RowReporter = std::function<void(int32_t row, int32_t total)>;

// Returns the fingerprints of `dataSet`, reporting the rows of both passes.
FingerprintTable extractFingerprints(const DataSet& dataSet, const RowReporter& reportRow);

}  // namespace velmora
