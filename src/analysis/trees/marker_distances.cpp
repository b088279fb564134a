// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/marker_distances.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace velmora::trees {

namespace {

// Counts whole words, so the bits past the last marker have to be zero for the total to hold.
int32_t presentInRow(const MarkerRows& rows, int32_t row) {
  int32_t count = 0;
  const uint64_t* bits = rows.row(row);
  for (int32_t w = 0; w < rows.wordsPerRow; ++w) count += __builtin_popcountll(bits[w]);
  return count;
}


// What one block of rows found besides its distances.
struct BlockFindings {
  // Each block keeps its own findings, so threads need no synchronisation until a block is
  // finished.
  int64_t pairsWithoutPresentMarker = 0;
  std::optional<std::pair<int32_t, int32_t>> firstPairWithoutScoredMarker;
};

// Fills out[0..i-1] with the distances of row i + 1 to the rows before it
// (0-based leaf i). A pair without a scored marker in common gets `whole`'s
// distance, or 0 and a finding.
void fillRow(const MarkerRows& rows, const std::vector<int32_t>& present, TreeMeasure measure,
             const MarkerRows* whole, int32_t i, double* out, BlockFindings& findings) {
  const int32_t words = rows.wordsPerRow;
  const bool missing = rows.hasMissing();
  const uint64_t* bitsI = rows.row(i + 1);
  // The scored plane is read only when the rows have missing states; otherwise every marker counts
  // as compared.
  const uint64_t* scoredI = missing ? rows.scoredRow(i + 1) : nullptr;
  for (int32_t j = 0; j < i; ++j) {
    const uint64_t* bitsJ = rows.row(j + 1);
    PairCounts counts;
    if (!missing) {
      int32_t a = 0;
      for (int32_t w = 0; w < words; ++w) a += __builtin_popcountll(bitsI[w] & bitsJ[w]);
      // Without missing states b and c follow from the row totals, which leaves one AND per word.
      // Rows with 5 and 4 present markers that share 3 give a = 3, b = 2, c = 1.
      counts = {a, present[static_cast<std::size_t>(i)] - a, present[static_cast<std::size_t>(j)] - a,
                rows.markerCount};
    } else {
      // Present states are scored, so a present bit of one row within the
      // other's scored plane lies in the markers scored in both.
      const uint64_t* scoredJ = rows.scoredRow(j + 1);
      int32_t a = 0, iInJ = 0, jInI = 0, compared = 0;
      for (int32_t w = 0; w < words; ++w) {
        a += __builtin_popcountll(bitsI[w] & bitsJ[w]);
        iInJ += __builtin_popcountll(bitsI[w] & scoredJ[w]);
        jInI += __builtin_popcountll(bitsJ[w] & scoredI[w]);
        compared += __builtin_popcountll(scoredI[w] & scoredJ[w]);
      }
      counts = {a, iInJ - a, jInI - a, compared};
    }
    // Nothing was compared, so distanceOf() may not be called with these counts: it divides by
    // `compared` under some measures.
    if (counts.compared == 0) {
      if (whole != nullptr) {
        // The scale is the marker count of `whole`, as the counts come from there. The pair must
        // share a scored marker in `whole`, or the precondition of distanceOf() fails here too.
        out[j] = distanceOf(measure, countPair(*whole, i + 1, j + 1), whole->markerCount);
        continue;
      }
      out[j] = 0.0;
      const std::pair<int32_t, int32_t> pair{j, i};
      // Rows are visited by their larger leaf, so the first pair met need not be the least: (2, 3)
      // turns up in row 3, before (0, 5) in row 5, yet (0, 5) orders first.
      if (!findings.firstPairWithoutScoredMarker || pair < *findings.firstPairWithoutScoredMarker) {
        findings.firstPairWithoutScoredMarker = pair;
      }
      continue;
    }
    // Pairs that took the distance of `whole` or the placeholder 0 have already left the loop and
    // are not counted here.
    if (counts.a + counts.b + counts.c == 0) ++findings.pairsWithoutPresentMarker;
    out[j] = distanceOf(measure, counts, rows.markerCount);
  }
}

BlockFindings fillRows(const MarkerRows& rows, const std::vector<int32_t>& present, TreeMeasure measure,
                       const MarkerRows* whole, int32_t first, int32_t end, DistanceMatrix& matrix) {
  BlockFindings findings;
  for (int32_t i = first; i < end; ++i) fillRow(rows, present, measure, whole, i, matrix.row(i), findings);
  return findings;
}

}  // namespace

std::vector<int32_t> presentCounts(const MarkerRows& rows) {
  std::vector<int32_t> counts(static_cast<std::size_t>(rows.rowCount));
  for (int32_t r = 1; r <= rows.rowCount; ++r) counts[static_cast<std::size_t>(r - 1)] = presentInRow(rows, r);
  return counts;
}

void fillDistanceRow(const MarkerRows& rows, const std::vector<int32_t>& present, TreeMeasure measure, int32_t leaf,
                     double* out) {
  // The findings are dropped; with no `whole` to fall back on, a pair without a common scored
  // marker gets 0.
  BlockFindings ignored;
  fillRow(rows, present, measure, nullptr, leaf, out, ignored);
}

PairCounts countPair(const MarkerRows& rows, int32_t i, int32_t j) {
  PairCounts counts;
  const uint64_t* bitsI = rows.row(i);
  const uint64_t* bitsJ = rows.row(j);
  for (int32_t w = 0; w < rows.wordsPerRow; ++w) {
    // Without missing states the mask is all ones. The bits that ~bitsJ sets past the last marker
    // do no harm, since the AND with bitsI clears them again.
    const uint64_t both = rows.hasMissing() ? rows.scoredRow(i)[w] & rows.scoredRow(j)[w] : ~uint64_t{0};
    counts.a += __builtin_popcountll(bitsI[w] & bitsJ[w]);
    counts.b += __builtin_popcountll(bitsI[w] & ~bitsJ[w] & both);
    counts.c += __builtin_popcountll(bitsJ[w] & ~bitsI[w] & both);
    if (rows.hasMissing()) counts.compared += __builtin_popcountll(both);
  }
  if (!rows.hasMissing()) counts.compared = rows.markerCount;
  return counts;
}

double distanceOf(TreeMeasure measure, const PairCounts& counts, int32_t keptMarkers) {
  const double a = counts.a;
  const double differing = static_cast<double>(counts.b) + static_cast<double>(counts.c);
  switch (measure) {
    case TreeMeasure::jaccard:
      // The integer test keeps 0 / 0 from giving NaN. For a = 3, b = 2, c = 1 the distance is 1 -
      // 3/6 = 0.5.
      return counts.a + counts.b + counts.c == 0 ? 0.0 : 1.0 - a / (a + differing);
    case TreeMeasure::dice:
      // Shared markers weigh double: a = 3, b = 2, c = 1 gives 1 - 6/9, about 0.33.
      return counts.a + counts.b + counts.c == 0 ? 0.0 : 1.0 - 2.0 * a / (2.0 * a + differing);
    case TreeMeasure::simpleMatching:
      return differing / counts.compared;
    // With 3 differing markers among 8 compared and 10 kept, the distance is 3 * 10 / 8 = 3.75.
    case TreeMeasure::excoffier:
      // As the run writes it: b + c scaled from the m compared markers to all kept ones.
      return differing * static_cast<double>(keptMarkers) / counts.compared;
    case TreeMeasure::huff:
      return counts.a + counts.b + counts.c == 0 ? 0.0 : 100.0 * (1.0 - 2.0 * a / (2.0 * a + differing));
  }
  return 0.0;
}

MarkerDistances computeMarkerDistances(const MarkerRows& rows, TreeMeasure measure, const AnalysisControl& control) {
  MarkerDistances result;
  const int32_t n = rows.rowCount;
  result.matrix = DistanceMatrix(n);
  const std::vector<int32_t> present = presentCounts(rows);
  // Blocks of about equal work, the longest rows first so that no thread is
  // left with a long block at the end.
  constexpr int64_t pairsPerBlock = int64_t{1} << 20;
  std::vector<int32_t> blockEnds;
  // Row `end` (after the decrement) holds `end` pairs, so the inner loop adds whole rows until the
  // block is full. For n = 2000 the ends become 2000, 1379 and, after the loop, 0: rows 1379..1999
  // form the first block and rows 0..1378 the second.
  for (int32_t end = n; end > 0;) {
    blockEnds.push_back(end);
    int64_t pairs = 0;
    while (end > 0 && pairs < pairsPerBlock) pairs += --end;
  }
  // The closing 0 gives the last block its first row; with no rows it stands alone and there are
  // no blocks.
  blockEnds.push_back(0);
  const int64_t blockCount = static_cast<int64_t>(blockEnds.size()) - 1;
  ProgressMeter meter(control, "distances", static_cast<int64_t>(result.matrix.valueCount()));
  std::atomic<int64_t> withoutPresent{0};
  std::mutex findingsMutex;
  runTasks(
      control, blockCount,
      [&](int64_t task, int) {
        const int32_t end = blockEnds[static_cast<std::size_t>(task)];
        const int32_t first = blockEnds[static_cast<std::size_t>(task) + 1];
        // Blocks cover disjoint rows and each row is its own stretch of the matrix, so the tasks
        // write to it without a lock.
        const BlockFindings findings = fillRows(rows, present, measure, nullptr, first, end, result.matrix);
        // Relaxed order is enough, as only the sum matters and it is read after runTasks().
        withoutPresent.fetch_add(findings.pairsWithoutPresentMarker, std::memory_order_relaxed);
        if (findings.firstPairWithoutScoredMarker) {
          const std::lock_guard lock(findingsMutex);
          // Keeping the least pair makes the result independent of the order in which the blocks
          // finish.
          if (!result.firstPairWithoutScoredMarker ||
              *findings.firstPairWithoutScoredMarker < *result.firstPairWithoutScoredMarker) {
            result.firstPairWithoutScoredMarker = findings.firstPairWithoutScoredMarker;
          }
        }
        // The difference of the offsets is the number of pairs in the block; over all blocks these
        // add up to the meter's total.
        meter.add(static_cast<int64_t>(DistanceMatrix::rowOffset(end) - DistanceMatrix::rowOffset(first)));
      },
      &meter);
  meter.report();
  result.pairsWithoutPresentMarker = withoutPresent.load();
  return result;
}

void fillReplicateDistances(const MarkerRows& replicate, const MarkerRows& whole, TreeMeasure measure,
                            DistanceMatrix& matrix) {
  // With missing states fillRow() takes its counts from the scored planes and does not read
  // `present`, so counting is skipped.
  const std::vector<int32_t> present = replicate.hasMissing() ? std::vector<int32_t>() : presentCounts(replicate);
  // `matrix` needs room for all rows of the replicate; its former values are overwritten, so one
  // matrix can serve many replicates.
  fillRows(replicate, present, measure, &whole, 0, replicate.rowCount, matrix);
}

MarkerRows resampleMarkers(const MarkerRows& rows, const std::vector<int32_t>& columns) {
  MarkerRows sample = MarkerRows::forMarkers(static_cast<int32_t>(columns.size()));
  sample.rowCount = rows.rowCount;
  const std::size_t words = static_cast<std::size_t>(sample.wordsPerRow) * static_cast<std::size_t>(rows.rowCount);
  // The bits are ORed in below, so the words must start at zero; this also leaves the bits past
  // the last marker clear.
  sample.bits.assign(words, 0);
  if (rows.hasMissing()) sample.scored.assign(words, 0);
  for (int32_t r = 1; r <= rows.rowCount; ++r) {
    const uint64_t* from = rows.row(r);
    uint64_t* to = sample.row(r);
    for (std::size_t t = 0; t < columns.size(); ++t) {
      const int32_t k = columns[t];
      // The upper part of an index picks the word, the low six bits the place in it: k = 130 is
      // read from word 2, bit 2, and t = 65 goes to word 1, bit 1. A column drawn twice is copied
      // twice.
      to[t >> 6] |= ((from[k >> 6] >> (k & 63)) & 1) << (t & 63);
    }
    // The scored plane is drawn with the same columns, so that marker t keeps its state and its
    // scored flag together.
    if (rows.hasMissing()) {
      const uint64_t* scoredFrom = rows.scoredRow(r);
      uint64_t* scoredTo = sample.scoredRow(r);
      for (std::size_t t = 0; t < columns.size(); ++t) {
        const int32_t k = columns[t];
        scoredTo[t >> 6] |= ((scoredFrom[k >> 6] >> (k & 63)) & 1) << (t & 63);
      }
    }
  }
  return sample;
}

}  // namespace velmora::trees
