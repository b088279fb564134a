// SPDX-License-Identifier: GPL-3.0-or-later
#include "prep/fingerprints.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// Each step can be undone (a shift folded in by XOR, a product with an odd constant), so two
// different inputs never give the same output. Zero stays zero, which is why hashRow starts from a
// nonzero constant.
uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// The term added after each word depends on its position, and each result feeds the next mix, so
// the order of the words counts. With no words, every row gets the same hash.
uint64_t hashRow(const uint64_t* row, int32_t words) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ static_cast<uint64_t>(words);
  for (int32_t w = 0; w < words; ++w) h = mix(h ^ row[w]) + 0x9e3779b97f4a7c15ULL * static_cast<uint64_t>(w + 1);
  return mix(h);
}

// Marks every individual whose row equals an earlier one's (both planes when
// `withMissing`), numbers the fingerprints; returns F. An open-addressing
// table of representatives, keyed by row hash.
template <bool withMissing>
int32_t markDuplicates(const MarkerRows& states, const RowReporter& reportRow, FingerprintTable& result) {
  const int32_t n = states.rowCount;
  const int32_t words = states.wordsPerRow;
  const std::size_t rowBytes = static_cast<std::size_t>(words) * sizeof(uint64_t);
  // A power of two lets a mask pick the slot, and at least 2n slots keep the table half empty or
  // more, so every probe reaches an empty slot. For n = 100 the capacity is 256.
  std::size_t capacity = 16;
  while (capacity < 2 * static_cast<std::size_t>(n)) capacity <<= 1;
  std::vector<int32_t> slots(capacity, 0);  // individual number of a representative, 0 = empty
  std::vector<uint64_t> slotHash(capacity, 0);
  int32_t fingerprintCount = 0;
  for (int32_t i = 1; i <= n; ++i) {
    reportRow(i, n);
    const uint64_t* row = states.row(i);
    uint64_t h = hashRow(row, words);
    // The multiplication keeps the two hashes from cancelling: where both planes hold the same
    // bits, a plain XOR would give 0 for every such row.
    if constexpr (withMissing) h = mix(h ^ (hashRow(states.scoredRow(i), words) * 0x9e3779b97f4a7c15ULL));
    std::size_t slot = h & (capacity - 1);
    for (;;) {
      int32_t representative = slots[slot];
      if (representative == 0) {
        slots[slot] = i;
        slotHash[slot] = h;
        result.fingerprintOf[i - 1] = ++fingerprintCount;
        break;
      }
      // The stored hash only spares most comparisons; the bytes decide, so rows whose hashes
      // collide stay separate fingerprints.
      bool same = slotHash[slot] == h && (rowBytes == 0 || std::memcmp(states.row(representative), row, rowBytes) == 0);
      if constexpr (withMissing) {
        same = same && (rowBytes == 0 ||
                        std::memcmp(states.scoredRow(representative), states.scoredRow(i), rowBytes) == 0);
      }
      if (same) {
        result.isDuplicate[i - 1] = 1;
        // The representative is an earlier individual, so its number is already set.
        result.fingerprintOf[i - 1] = result.fingerprintOf[representative - 1];
        break;
      }
      slot = (slot + 1) & (capacity - 1);
    }
  }
  return fingerprintCount;
}

}  // namespace

FingerprintTable extractFingerprints(const DataSet& d, const RowReporter& reportRow) {
  const int32_t n = d.individualCount;
  const MarkerRows& states = d.states;
  const int32_t words = states.wordsPerRow;
  const std::size_t rowBytes = static_cast<std::size_t>(words) * sizeof(uint64_t);
  FingerprintTable result;
  result.presenceCode = d.presenceCode;
  result.absenceCode = d.absenceCode;
  result.missingCode = d.missingCode;
  // markDuplicates() writes this flag only for duplicates, so the zeros must be in place first.
  result.isDuplicate.assign(static_cast<std::size_t>(n), 0);
  result.fingerprintOf.assign(static_cast<std::size_t>(n), 0);

  // Marking pass.
  const int32_t fingerprintCount = states.hasMissing() ? markDuplicates<true>(states, reportRow, result)
                                                       : markDuplicates<false>(states, reportRow, result);

  // Counting pass: per population, the fingerprints of its members, counted.
  std::vector<std::vector<int32_t>> members(static_cast<std::size_t>(d.layout.populationTotal()) + 1);
  for (int32_t i = 1; i <= n; ++i) {
    // The reporter runs through 1..n a second time here, after the marking pass.
    reportRow(i, n);
    members[static_cast<std::size_t>(d.populationNumberOf(i))].push_back(result.fingerprintOf[i - 1]);
  }
  result.countsByPopulation.resize(members.size());
  for (std::size_t k = 1; k < members.size(); ++k) {
    std::vector<int32_t>& fingerprints = members[k];
    std::sort(fingerprints.begin(), fingerprints.end());
    // Equal numbers are adjacent after the sort, so each run becomes one entry: 2, 2, 5 gives {2,
    // 2} and {5, 1}.
    for (std::size_t at = 0; at < fingerprints.size();) {
      std::size_t end = at;
      while (end < fingerprints.size() && fingerprints[end] == fingerprints[at]) ++end;
      result.countsByPopulation[k].push_back({fingerprints[at], static_cast<int32_t>(end - at)});
      at = end;
    }
    // Swapping with an empty vector releases the memory at once, which clear() would not do.
    std::vector<int32_t>().swap(fingerprints);
  }

  // One row per fingerprint: the representatives' rows in file order.
  result.rows = MarkerRows::forMarkers(states.markerCount);
  result.rows.rowCount = fingerprintCount;
  result.rows.bits.resize(static_cast<std::size_t>(fingerprintCount) * static_cast<std::size_t>(words));
  if (states.hasMissing()) result.rows.scored.resize(result.rows.bits.size());
  result.firstRecord.reserve(static_cast<std::size_t>(fingerprintCount));
  int32_t f = 0;
  // Numbers were given in this same order, so f matches fingerprintOf: with 1, 1, 2, 1, 3 the rows
  // come from individuals 1, 3 and 5.
  for (int32_t i = 1; i <= n; ++i) {
    if (result.isDuplicate[i - 1]) continue;
    ++f;
    result.firstRecord.push_back(d.recordNumberOf(i));
    if (rowBytes != 0) std::memcpy(result.rows.row(f), states.row(i), rowBytes);
    if (rowBytes != 0 && states.hasMissing()) std::memcpy(result.rows.scoredRow(f), states.scoredRow(i), rowBytes);
  }
  return result;
}

}  // namespace velmora
