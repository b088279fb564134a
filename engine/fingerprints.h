// Fingerprint extraction: the distinct marker rows of a data set.
//
// Fingerprints are numbered 1..F in the order in which they first occur in
// the file. Rows are found by hashing the packed rows, so the stage takes time
// linear in N x M. Per population it keeps only what the population files
// list: each fingerprint that occurs there, in ascending number, with its count.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/data_set.h"

namespace velmora {

struct FingerprintCount {
  int32_t fingerprint;  // 1..F
  int32_t count;        // members of the population that carry it (at least 1)
};

struct Fingerprints {
  int32_t fingerprintCount = 0;                 // F
  std::vector<uint8_t> isDuplicate;             // per individual: 1 when an earlier one has its states
  std::vector<int32_t> fingerprintOf;           // per individual: its fingerprint number 1..F
  // Index k = running population number (1..populationTotal); element 0 unused.
  std::vector<std::vector<FingerprintCount>> countsByPopulation;
};

// Called with "Row i": 1..N for the marking pass, then 1..N for the counting pass.
using RowReporter = std::function<void(int32_t row, int32_t total)>;

// Finds the fingerprints of `dataSet` and reduces its rows to one per fingerprint
// (row f = fingerprint f). Precondition: `dataSet` as the reader returned it.
Fingerprints extractFingerprints(DataSet& dataSet, const RowReporter& reportRow);

}  // namespace velmora
