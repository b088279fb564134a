// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/phi_pt_replicates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "analysis/jobs/run_input.h"
#include "analysis/trees/marker_distances.h"
#include "prep/distances.h"

namespace velmora::jobs {

namespace {

// readBackDistance() of the values seen last: the text round trip costs
// more than the distance itself, and the replicates' distances take few
// values (for M markers at most M + 1 under Excoffier's measure on complete
// data, some ten thousand under Huff's), the same in every replicate.
class ReadBackCache {
 public:
  float operator()(float value) {
    if (!std::isfinite(value)) return value;  // a pair without a distance, replaced afterwards
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Slot& slot = m_slots[(bits * 2654435761u) >> (32 - slotBits)];
    if (!slot.filled || slot.bits != bits) slot = {bits, readBackDistance(value), true};
    return slot.value;
  }

 private:
  static constexpr int slotBits = 16;
  struct Slot {
    uint32_t bits = 0;
    float value = 0;
    bool filled = false;
  };
  std::vector<Slot> m_slots = std::vector<Slot>(std::size_t{1} << slotBits);
};

// Returns the pairs (i, j), i < j, of rows (1-based) without a marker scored
// in both. Two rows can be such a pair only when their scored markers add up
// to at most M, which in real data leaves few rows to look at.
std::vector<std::pair<int32_t, int32_t>> pairsWithoutScoredMarker(const MarkerRows& rows) {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  if (!rows.hasMissing()) return pairs;
  std::vector<std::pair<int32_t, int32_t>> byScored;  // (scored markers, row)
  for (int32_t r = 1; r <= rows.rowCount; ++r) {
    int32_t scored = 0;
    for (int32_t w = 0; w < rows.wordsPerRow; ++w) scored += __builtin_popcountll(rows.scoredRow(r)[w]);
    byScored.emplace_back(scored, r);
  }
  std::sort(byScored.begin(), byScored.end());
  for (std::size_t k = 0; k < byScored.size() && 2 * byScored[k].first <= rows.markerCount; ++k) {
    const auto [scoredK, rowK] = byScored[k];
    for (std::size_t l = k + 1; l < byScored.size() && scoredK + byScored[l].first <= rows.markerCount; ++l) {
      const int32_t rowL = byScored[l].second;
      bool shared = false;
      for (int32_t w = 0; w < rows.wordsPerRow && !shared; ++w) {
        shared = (rows.scoredRow(rowK)[w] & rows.scoredRow(rowL)[w]) != 0;
      }
      if (!shared) pairs.emplace_back(std::min(rowK, rowL), std::max(rowK, rowL));
    }
  }
  return pairs;
}

}  // namespace

PhiPtReplicates::PhiPtReplicates(const FingerprintTable& fingerprints, const amova::AmovaInput& run,
                                 DistanceMeasure measure)
    : m_fingerprints(fingerprints), m_run(run), m_measure(measure) {}

std::size_t PhiPtReplicates::bytesPerReplicate() const {
  // The triangle as computed and as read back, and the resampled rows.
  return 2 * m_run.distances.valueCount() * sizeof(float) + m_fingerprints.rows.bits.size() * 2 * sizeof(uint64_t);
}

amova::PairwiseResult PhiPtReplicates::phiOf(const std::vector<int32_t>& columns) const {
  FingerprintTable sample;
  sample.rows = trees::resampleMarkers(m_fingerprints.rows, columns);
  const int32_t count = sample.rows.rowCount;
  amova::DistanceTriangle distances(count);
  {
    const DistanceTriangle computed = computeDistances(sample, m_measure, 1, [](int32_t, int32_t) {});
    thread_local ReadBackCache readBack;
    // The run's rows are 1-based with row i holding fingerprints 1..i-1; the
    // analyses' rows are 0-based with row b holding 0..b-1.
    for (int32_t b = 1; b < count; ++b) {
      const float* from = computed.row(b + 1);
      float* to = distances.row(b);
      for (int32_t a = 0; a < b; ++a) to[a] = readBack(from[a]);
    }
  }
  for (const auto& [i, j] : pairsWithoutScoredMarker(sample.rows)) {
    distances.row(j - 1)[i - 1] = m_run.distances.row(j - 1)[i - 1];
  }
  amova::PairwiseSettings settings;
  settings.permutations = 0;
  return amova::pairwisePhiPT(m_run.design, {&distances, nullptr}, settings, AnalysisControl{1, {}, {}});
}

}  // namespace velmora::jobs
