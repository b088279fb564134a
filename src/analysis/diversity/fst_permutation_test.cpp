// SPDX-License-Identifier: GPL-3.0-or-later
// Lynch & Milligan's Fst and its permutations.
#include "analysis/diversity/fst_permutation_test.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "analysis/permutation_p_value.h"
#include "analysis/random_stream.h"

namespace velmora::diversity {

namespace {

// Computes Lynch & Milligan's statistics for the observed grouping, then deals the same
// individuals out again and again and counts how often Fst reaches the observed value. The chosen
// loci are first packed into dense bit rows, which the workers share read-only, while each worker
// writes to its own Scratch. For one deal, Evaluation cuts the order list into groups, countBlock
// turns each group's rows into counts per locus, and LynchMilliganSums gathers them. Observed and
// permuted data take the same path, so their Fst values are comparable.
constexpr int32_t blockWords = 16;  // loci counted together: 1024
constexpr double workPerTask = 4e6;
constexpr int64_t largestTask = 64;

// Byte k of spread[v] is bit k of v: adding it counts eight loci at once.
constexpr std::array<uint64_t, 256> makeSpread() {
  // For example, v = 5 has bits 0 and 2 set and becomes 0x010001, a 1 in byte 0 and a 1 in byte 2.
  std::array<uint64_t, 256> table{};
  for (unsigned v = 0; v < 256; ++v) {
    uint64_t word = 0;
    for (unsigned k = 0; k < 8; ++k) word |= static_cast<uint64_t>((v >> k) & 1u) << (8 * k);
    table[v] = word;
  }
  return table;
}
constexpr std::array<uint64_t, 256> spread = makeSpread();

// The fingerprints' states at the chosen loci alone, bit-packed.
struct ChosenRows {
  int32_t words = 0;
  int32_t loci = 0;
  std::vector<uint64_t> present;  // (F + 1) x words; row 0 unused
  std::vector<uint64_t> scored;   // the same shape, or empty when every state is scored

  const uint64_t* presentRow(int32_t fingerprint) const {
    return present.data() + static_cast<std::size_t>(fingerprint) * static_cast<std::size_t>(words);
  }
  const uint64_t* scoredRow(int32_t fingerprint) const {
    return scored.data() + static_cast<std::size_t>(fingerprint) * static_cast<std::size_t>(words);
  }
};

ChosenRows chooseRows(const FingerprintTable& fingerprints, const std::vector<int32_t>& loci) {
  ChosenRows chosen;
  chosen.loci = static_cast<int32_t>(loci.size());
  chosen.words = wordsForMarkers(chosen.loci);
  const MarkerRows& rows = fingerprints.rows;
  const auto size = static_cast<std::size_t>(rows.rowCount + 1) * static_cast<std::size_t>(chosen.words);
  chosen.present.assign(size, 0);
  if (rows.hasMissing()) chosen.scored.assign(size, 0);
  for (int32_t f = 1; f <= rows.rowCount; ++f) {
    uint64_t* present = chosen.present.data() + static_cast<std::size_t>(f) * static_cast<std::size_t>(chosen.words);
    uint64_t* scored = rows.hasMissing()
                           ? chosen.scored.data() + static_cast<std::size_t>(f) * static_cast<std::size_t>(chosen.words)
                           : nullptr;
    // Bit k stands for the k-th chosen locus, not for marker k: the locus at position 70 of the
    // list lands in word 1, bit 6. Evaluation then never has to touch the loci that were not
    // chosen.
    for (std::size_t k = 0; k < loci.size(); ++k) {
      const uint64_t bit = uint64_t{1} << (k & 63);
      if (rows.isPresent(f, loci[k])) present[k >> 6] |= bit;
      if (scored && rows.isScored(f, loci[k])) scored[k >> 6] |= bit;
    }
  }
  return chosen;
}

// Scratch space of one worker.
struct Scratch {
  std::vector<int32_t> order;    // a fingerprint per individual, group after group
  std::vector<uint64_t> lanes;   // eight byte counters per word of a block
  std::vector<int32_t> present;  // groups x block loci
  std::vector<int32_t> scored;
};

// Counts into `counts` (block loci from `first`) the bits of `rows` of the
// members `members` at the block of words [w0, w0 + words).
template <class RowOf>
void countBlock(const int32_t* members, std::size_t memberCount, RowOf rowOf, int32_t w0, int32_t words,
                std::vector<uint64_t>& lanes, int32_t* counts) {
  const auto laneCount = static_cast<std::size_t>(words) * 8;
  lanes.assign(laneCount, 0);
  // Lane w * 8 + b holds the counters of byte b of word w, so counter k of a lane belongs to block
  // locus lane * 8 + k: lane 9, counter 3 is locus 75, which is bit 11 of word 1.
  auto flush = [&] {
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
      const uint64_t value = lanes[lane];
      if (value == 0) continue;
      for (std::size_t k = 0; k < 8; ++k) counts[lane * 8 + k] += static_cast<int32_t>((value >> (8 * k)) & 255);
      lanes[lane] = 0;
    }
  };
  int pending = 0;
  for (std::size_t m = 0; m < memberCount; ++m) {
    const uint64_t* row = rowOf(members[m]) + w0;
    uint64_t* lane = lanes.data();
    for (int32_t w = 0; w < words; ++w, lane += 8) {
      const uint64_t word = row[w];
      if (word == 0) continue;
      for (int k = 0; k < 8; ++k) lane[k] += spread[(word >> (8 * k)) & 255];
    }
    // Each row adds at most 1 to a counter, so 255 rows fit, but one more could carry into the
    // neighbouring locus. With 600 members the lanes are emptied after 255 and 510, and the flush
    // after the loop adds the last 90.
    if (++pending == 255) {  // a byte counter holds at most 255
      flush();
      pending = 0;
    }
  }
  flush();
}

// The individuals of the groups with individuals, and what evaluating them needs.
class Evaluation {
 public:
  // Keeps a reference to the rows, which must outlive this object. The bounds start with 0 and
  // hold one end per group, hence one entry more than there are groups.
  Evaluation(const ChosenRows& rows, std::vector<int64_t> groupBegin) : m_rows(rows), m_begin(std::move(groupBegin)) {}

  std::size_t groupCount() const { return m_begin.size() - 1; }

  // Returns the statistics of the individuals dealt out as in scratch.order.
  LynchMilliganValues evaluate(Scratch& scratch) const {
    LynchMilliganSums sums(groupCount(), false);
    // When a locus is refused, the sums gathered so far are dropped and all loci are counted again
    // into a fresh object in pairwise mode, so that no result mixes the two ways of averaging.
    if (fill(scratch, sums)) return sums.values();
    LynchMilliganSums pairwise(groupCount(), true);
    fill(scratch, pairwise);
    return pairwise.values();
  }

 private:
  // Adds every chosen locus to `sums`; false when it refused one.
  bool fill(Scratch& scratch, LynchMilliganSums& sums) const {
    const std::size_t groups = groupCount();
    // Counting in blocks keeps the count tables small however many loci were chosen. If 1500 loci
    // fill 24 words, the blocks have 16 and 8 words, and the second starts at locus 1024 with 476
    // loci left.
    for (int32_t w0 = 0; w0 < m_rows.words; w0 += blockWords) {
      const int32_t words = std::min(blockWords, m_rows.words - w0);
      const int32_t first = w0 * 64;
      const int32_t loci = std::min(words * 64, m_rows.loci - first);
      // The stride covers whole words rather than the loci in use, because countBlock writes 64
      // counts per word; those past the last locus are never read.
      const auto stride = static_cast<std::size_t>(words) * 64;
      scratch.present.assign(groups * stride, 0);
      scratch.scored.assign(groups * stride, 0);
      for (std::size_t g = 0; g < groups; ++g) {
        const int32_t* members = scratch.order.data() + m_begin[g];
        const auto memberCount = static_cast<std::size_t>(m_begin[g + 1] - m_begin[g]);
        countBlock(
            members, memberCount, [&](int32_t f) { return m_rows.presentRow(f); }, w0, words, scratch.lanes,
            scratch.present.data() + g * stride);
        if (m_rows.scored.empty()) {
          std::fill_n(scratch.scored.data() + g * stride, stride, static_cast<int32_t>(memberCount));
        } else {
          countBlock(
              members, memberCount, [&](int32_t f) { return m_rows.scoredRow(f); }, w0, words, scratch.lanes,
              scratch.scored.data() + g * stride);
        }
      }
      for (int32_t l = 0; l < loci; ++l) {
        if (!sums.addLocus(scratch.present.data() + l, scratch.scored.data() + l, stride)) return false;
      }
    }
    return true;
  }

  const ChosenRows& m_rows;
  std::vector<int64_t> m_begin;  // group g's individuals are order[begin[g], begin[g + 1])
};

}  // namespace

LynchMilligan lynchMilligan(const FingerprintTable& fingerprints, const std::vector<Group>& groups,
                            const BandCounts& counts, const DiversitySettings& settings,
                            const AnalysisControl& control) {
  constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
  LynchMilligan result;
  result.minAbsent = settings.lmMinAbsent;
  result.loci = lynchMilliganLoci(counts, settings.lmMinAbsent);
  result.values = {notANumber, notANumber, notANumber, notANumber};
  result.test.pValue = notANumber;

  std::vector<int32_t> individuals;
  std::vector<int64_t> begin{0};
  for (const Group& group : groups) {
    if (group.individuals == 0) continue;
    // Each individual gets its own entry, so a fingerprint counted 3 times appears 3 times and its
    // carriers can be dealt to different groups.
    for (const FingerprintCount& entry : group.fingerprints) individuals.insert(individuals.end(), entry.count, entry.fingerprint);
    begin.push_back(static_cast<int64_t>(individuals.size()));
  }
  result.groupsWithIndividuals = static_cast<int32_t>(begin.size() - 1);
  if (result.loci.empty()) return result;
  if (individuals.size() > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("too many individuals for the permutation test");
  }

  const ChosenRows rows = chooseRows(fingerprints, result.loci);
  const Evaluation evaluation(rows, begin);
  Scratch observedScratch;
  observedScratch.order = individuals;
  result.values = evaluation.evaluate(observedScratch);
  throwIfCancelled(control);
  // Leaves the test at 0 permutations and a NaN p-value. Having two groups also makes
  // begin[begin.size() - 2] below the start of the last group: for sizes 10, 12 and 8 the bounds
  // are 0, 10, 22, 30, and 22 places are shuffled.
  if (settings.permutations <= 0 || std::isnan(result.values.fst) || result.groupsWithIndividuals < 2) return result;

  const double observed = result.values.fst;
  // Lies slightly below the observed Fst, so that a tie is not lost to rounding.
  const double threshold = amova::tieThreshold(observed);
  // The last group takes whoever is left, so only the places before it are shuffled.
  const auto shuffled = static_cast<std::size_t>(begin[begin.size() - 2]);
  const double cost = static_cast<double>(individuals.size()) * 8.0 * rows.words +
                      20.0 * static_cast<double>(result.groupsWithIndividuals) * rows.loci;
  // The estimated cost sets the task size. For 1000 individuals, 16 words, 10 groups and 1000 loci
  // it is 328000, giving 12 permutations a task; 999 permutations then make 84 tasks, the last
  // with 3.
  const int64_t perTask = std::clamp<int64_t>(static_cast<int64_t>(workPerTask / cost), 1, largestTask);
  const int64_t taskCount = (settings.permutations + perTask - 1) / perTask;
  std::vector<Scratch> scratch(static_cast<std::size_t>(workerCount(control)));
  std::atomic<int64_t> atLeast{0};
  ProgressMeter meter(control, "Fst permutations", settings.permutations);
  runTasks(
      control, taskCount,
      [&](int64_t task, int worker) {
        Scratch& own = scratch[static_cast<std::size_t>(worker)];
        const int64_t first = task * perTask;
        const int64_t end = std::min(settings.permutations, first + perTask);
        int64_t count = 0;
        for (int64_t i = first; i < end; ++i) {
          amova::RandomStream random(settings.seed, fstStream, static_cast<uint64_t>(i));
          // The shuffle works in place, so each permutation must start from the observed order
          // again. Continuing from the previous one would make the result depend on which tasks
          // this worker ran before.
          own.order.assign(individuals.begin(), individuals.end());
          amova::partialShuffle(random, own.order.data(), own.order.size(), shuffled);
          if (evaluation.evaluate(own).fst >= threshold) ++count;
        }
        // Relaxed order is enough because only the total matters, and it is read after runTasks
        // returns.
        atLeast.fetch_add(count, std::memory_order_relaxed);
        meter.add(end - first);
      },
      &meter);
  meter.report();
  result.test.permutations = settings.permutations;
  result.test.atLeastObserved = atLeast.load();
  // With 24 of 999 permutations at or above the threshold, p = 25 / 1000 = 0.025.
  result.test.pValue = amova::permutationPValue(result.test.atLeastObserved, result.test.permutations);
  return result;
}

}  // namespace velmora::diversity
