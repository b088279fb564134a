// SPDX-License-Identifier: GPL-3.0-or-later
#include "prep/distances.h"

#include "base/engine_error.h"
#include "base/platform.h"
#include "base/worker_group.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace velmora {

namespace {

float* allocateValues(std::size_t count) {
  return static_cast<float*>(platform::allocateLarge(count * sizeof(float)));
}

}  // namespace

void DistanceTriangle::FreeValues::operator()(float* values) const { std::free(values); }

DistanceTriangle::DistanceTriangle(int32_t fingerprintCount)
    : m_fingerprintCount(fingerprintCount),
      m_values(allocateValues(fingerprintCount > 1 ? rowOffset(fingerprintCount + 1) : 0)) {}

float distanceFor(DistanceMeasure measure, int32_t a, int32_t ni, int32_t nj, int32_t markerCount) {
  switch (measure) {
    case DistanceMeasure::excoffier:
      return static_cast<float>(ni + nj - 2 * a);
    case DistanceMeasure::huff: {
      int32_t present = ni + nj;
      if (present == 0) return 100.0f;
      double quotient = static_cast<double>(2 * a) / static_cast<double>(present);
      return static_cast<float>(100.0 * (1.0 - quotient));
    }
    case DistanceMeasure::simpleMatching: {
      int32_t matches = a + (markerCount - ni - nj + a);
      double quotient = static_cast<double>(matches) / static_cast<double>(markerCount);
      return static_cast<float>(100.0 * (1.0 - quotient));
    }
  }
  return 0.0f;
}

namespace {

// Calls visit(i, j), in no particular order, for every pair i < j whose
// present markers could all be missing in the other row: pairs whose present
// counts x and missing counts u have x_i <= u_j and x_j <= u_i. Every pair
// whose Huff distance is undefined, and every pair without a marker scored in
// both, is among them. Rows sorted by u make the candidates of row i a
// prefix, and in real data (few missing states, many present markers) a
// short one.
template <class Visit>
void forEachCandidatePair(const MarkerRows& d, Visit visit) {
  const int32_t f = d.rowCount;
  std::vector<int32_t> presentCount(static_cast<std::size_t>(f) + 1), missingCount(static_cast<std::size_t>(f) + 1);
  for (int32_t r = 1; r <= f; ++r) {
    int32_t present = 0, scored = 0;
    for (int32_t w = 0; w < d.wordsPerRow; ++w) {
      present += __builtin_popcountll(d.row(r)[w]);
      scored += __builtin_popcountll(d.scoredRow(r)[w]);
    }
    presentCount[static_cast<std::size_t>(r)] = present;
    missingCount[static_cast<std::size_t>(r)] = d.markerCount - scored;
  }
  std::vector<int32_t> byMissing(static_cast<std::size_t>(f));
  for (int32_t r = 1; r <= f; ++r) byMissing[static_cast<std::size_t>(r - 1)] = r;
  std::stable_sort(byMissing.begin(), byMissing.end(), [&](int32_t x, int32_t y) {
    return missingCount[static_cast<std::size_t>(x)] > missingCount[static_cast<std::size_t>(y)];
  });
  for (int32_t i = 1; i <= f; ++i) {
    const int32_t presentI = presentCount[static_cast<std::size_t>(i)];
    const int32_t missingI = missingCount[static_cast<std::size_t>(i)];
    for (int32_t j : byMissing) {
      if (missingCount[static_cast<std::size_t>(j)] < presentI) break;
      if (j > i && presentCount[static_cast<std::size_t>(j)] <= missingI) visit(i, j);
    }
  }
}

// Returns true when no marker is scored in both rows i and j.
bool shareNoScoredMarker(const MarkerRows& d, int32_t i, int32_t j) {
  for (int32_t w = 0; w < d.wordsPerRow; ++w) {
    if ((d.scoredRow(i)[w] & d.scoredRow(j)[w]) != 0) return false;
  }
  return true;
}

// Returns true when no marker scored in both rows is present in either.
bool shareNoPresentMarker(const MarkerRows& d, int32_t i, int32_t j) {
  for (int32_t w = 0; w < d.wordsPerRow; ++w) {
    const uint64_t both = d.scoredRow(i)[w] & d.scoredRow(j)[w];
    if (((d.row(i)[w] | d.row(j)[w]) & both) != 0) return false;
  }
  return true;
}

}  // namespace

std::optional<std::pair<int32_t, int32_t>> firstPairWithoutCommonMarker(const FingerprintTable& table) {
  const MarkerRows& d = table.rows;
  if (!d.hasMissing()) return std::nullopt;  // every marker is scored in every row
  std::optional<std::pair<int32_t, int32_t>> first;
  forEachCandidatePair(d, [&](int32_t i, int32_t j) {
    if ((!first || std::make_pair(i, j) < *first) && shareNoScoredMarker(d, i, j)) first = std::make_pair(i, j);
  });
  return first;
}

std::vector<std::pair<int32_t, int32_t>> undefinedHuffPairs(const FingerprintTable& table) {
  const MarkerRows& d = table.rows;
  if (d.hasMissing()) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    forEachCandidatePair(d, [&](int32_t i, int32_t j) {
      if (!shareNoScoredMarker(d, i, j) && shareNoPresentMarker(d, i, j)) pairs.emplace_back(i, j);
    });
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }
  std::vector<int32_t> empty;
  for (int32_t f = 1; f <= d.rowCount; ++f) {
    const uint64_t* row = d.row(f);
    if (std::all_of(row, row + d.wordsPerRow, [](uint64_t w) { return w == 0; })) empty.push_back(f);
  }
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (std::size_t x = 0; x < empty.size(); ++x) {
    for (std::size_t y = x + 1; y < empty.size(); ++y) pairs.emplace_back(empty[x], empty[y]);
  }
  return pairs;
}

namespace {

// Fills row i of the triangle: the distances to fingerprints 1..i-1.
template <DistanceMeasure measure, int fixedWords>
[[gnu::always_inline]] inline void fillRow(const MarkerRows& d, const int32_t* presentCount, int32_t i, float* out) {
  const int32_t words = fixedWords > 0 ? fixedWords : d.wordsPerRow;
  const int32_t markerCount = d.markerCount;
  const uint64_t* rowI = d.row(i);
  const int32_t ni = presentCount[i - 1];
  const uint64_t* rowJ = d.row(1);
  for (int32_t j = 1; j < i; ++j, rowJ += words) {
    int32_t a = 0;
    for (int32_t w = 0; w < words; ++w) a += __builtin_popcountll(rowI[w] & rowJ[w]);
    out[j - 1] = distanceFor(measure, a, ni, presentCount[j - 1], markerCount);
  }
}

template <DistanceMeasure measure>
[[gnu::always_inline]] inline void fillRowsOf(const MarkerRows& d, const int32_t* presentCount, int32_t firstRow,
                                              int32_t endRow, DistanceTriangle& triangle) {
  for (int32_t i = firstRow; i < endRow; ++i) {
    float* out = triangle.row(i);
    switch (d.wordsPerRow) {
      case 1: fillRow<measure, 1>(d, presentCount, i, out); break;
      case 2: fillRow<measure, 2>(d, presentCount, i, out); break;
      case 3: fillRow<measure, 3>(d, presentCount, i, out); break;
      case 4: fillRow<measure, 4>(d, presentCount, i, out); break;
      default: fillRow<measure, 0>(d, presentCount, i, out); break;
    }
  }
}

[[gnu::always_inline]] inline void fillRowsBody(const MarkerRows& d, DistanceMeasure measure, const int32_t* presentCount,
                                                int32_t firstRow, int32_t endRow, DistanceTriangle& triangle) {
  switch (measure) {
    case DistanceMeasure::excoffier: return fillRowsOf<DistanceMeasure::excoffier>(d, presentCount, firstRow, endRow, triangle);
    case DistanceMeasure::huff: return fillRowsOf<DistanceMeasure::huff>(d, presentCount, firstRow, endRow, triangle);
    case DistanceMeasure::simpleMatching:
      return fillRowsOf<DistanceMeasure::simpleMatching>(d, presentCount, firstRow, endRow, triangle);
  }
}

// Up to this many kept markers (b + c) M' stays below 2^24, a whole float.
constexpr int32_t maxMarkersForFloatQuotient = 4096;

// Without a branch, so that the loop over a block of pairs is vectorised:
// the quotients of several pairs share one division instruction.
template <DistanceMeasure measure>
[[gnu::always_inline]] inline float distanceWithMissing(int32_t differing, int32_t second, int32_t markerCount) {
  if constexpr (measure == DistanceMeasure::excoffier) {
    // b + c scaled from the m compared markers to all M' kept ones.
    const int32_t compared = second;
    return static_cast<float>(static_cast<double>(differing) * static_cast<double>(markerCount) /
                              static_cast<double>(compared));
  } else if constexpr (measure == DistanceMeasure::huff) {
    // Without any marker present (2a + b + c = 0) a is 0 too: the quotient
    // 0 / 1 gives the 100 such an undefined distance stands for.
    const int32_t a = second;
    const int32_t present = 2 * a + differing;
    const double quotient = static_cast<double>(2 * a) / static_cast<double>(std::max(present, 1));
    return static_cast<float>(100.0 * (1.0 - quotient));
  } else {
    const int32_t compared = second;
    double quotient = static_cast<double>(compared - differing) / static_cast<double>(compared);
    return static_cast<float>(100.0 * (1.0 - quotient));
  }
}

// Rows with states not scored: for a pair only the m markers scored in both
// count. Per word, `both` = scored in i and in j; b + c = the present bits
// that differ within `both`; Huff needs a besides (present bits are scored, so
// the AND of the present planes lies within `both`), the other two m. Two
// popcounts per word, and the counts are those of the complete kernel when
// both rows are scored throughout, so such a pair gets the very same float.
template <DistanceMeasure measure, int fixedWords>
[[gnu::always_inline]] inline void fillRowWithMissing(const MarkerRows& d, int32_t i, float* out) {
  const int32_t words = fixedWords > 0 ? fixedWords : d.wordsPerRow;
  const int32_t markerCount = d.markerCount;
  const uint64_t* presentI = d.row(i);
  const uint64_t* scoredI = d.scoredRow(i);
  const uint64_t* presentJ = d.row(1);
  const uint64_t* scoredJ = d.scoredRow(1);
  // The counts of a block of pairs first, then their distances in one loop.
  constexpr int32_t blockPairs = 256;
  int32_t differing[blockPairs];
  int32_t second[blockPairs];
  for (int32_t first = 1; first < i; first += blockPairs) {
    const int32_t count = std::min(blockPairs, i - first);
    for (int32_t at = 0; at < count; ++at, presentJ += words, scoredJ += words) {
      int32_t differ = 0;
      int32_t other = 0;
      for (int32_t w = 0; w < words; ++w) {
        const uint64_t both = scoredI[w] & scoredJ[w];
        differ += __builtin_popcountll((presentI[w] ^ presentJ[w]) & both);
        if constexpr (measure == DistanceMeasure::huff) {
          other += __builtin_popcountll(presentI[w] & presentJ[w]);
        } else {
          other += __builtin_popcountll(both);
        }
      }
      differing[at] = differ;
      second[at] = other;
    }
    float* values = out + (first - 1);
    if (measure == DistanceMeasure::excoffier && markerCount <= maxMarkersForFloatQuotient) {
      // (b + c) M' and m are whole floats here, and a float quotient of two
      // floats is the float of their double quotient (a double has more than
      // twice a float's digits, so the double rounding changes nothing): the
      // same values, four to a division instruction instead of two.
      for (int32_t at = 0; at < count; ++at) {
        values[at] = static_cast<float>(differing[at] * markerCount) / static_cast<float>(second[at]);
      }
    } else {
      for (int32_t at = 0; at < count; ++at) {
        values[at] = distanceWithMissing<measure>(differing[at], second[at], markerCount);
      }
    }
  }
}

template <DistanceMeasure measure>
[[gnu::always_inline]] inline void fillRowsWithMissingOf(const MarkerRows& d, int32_t firstRow, int32_t endRow,
                                                         DistanceTriangle& triangle) {
  for (int32_t i = firstRow; i < endRow; ++i) {
    float* out = triangle.row(i);
    switch (d.wordsPerRow) {
      case 1: fillRowWithMissing<measure, 1>(d, i, out); break;
      case 2: fillRowWithMissing<measure, 2>(d, i, out); break;
      case 3: fillRowWithMissing<measure, 3>(d, i, out); break;
      case 4: fillRowWithMissing<measure, 4>(d, i, out); break;
      default: fillRowWithMissing<measure, 0>(d, i, out); break;
    }
  }
}

// The kernel's signature, so that computeDistances() only chooses; the present counts are not needed.
[[gnu::always_inline]] inline void fillRowsWithMissingBody(const MarkerRows& d, DistanceMeasure measure, const int32_t*,
                                                           int32_t firstRow, int32_t endRow,
                                                           DistanceTriangle& triangle) {
  switch (measure) {
    case DistanceMeasure::excoffier:
      return fillRowsWithMissingOf<DistanceMeasure::excoffier>(d, firstRow, endRow, triangle);
    case DistanceMeasure::huff: return fillRowsWithMissingOf<DistanceMeasure::huff>(d, firstRow, endRow, triangle);
    case DistanceMeasure::simpleMatching:
      return fillRowsWithMissingOf<DistanceMeasure::simpleMatching>(d, firstRow, endRow, triangle);
  }
}

// Each kernel twice: with the processor's popcount instruction where it
// has one (nearly every x86-64 of the last fifteen years), portable otherwise.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("popcnt"))) void fillRowsWithPopcnt(const MarkerRows& d, DistanceMeasure measure,
                                                          const int32_t* presentCount, int32_t firstRow, int32_t endRow,
                                                          DistanceTriangle& triangle) {
  fillRowsBody(d, measure, presentCount, firstRow, endRow, triangle);
}
__attribute__((target("popcnt"))) void fillRowsWithMissingWithPopcnt(const MarkerRows& d, DistanceMeasure measure,
                                                                     const int32_t* presentCount, int32_t firstRow,
                                                                     int32_t endRow, DistanceTriangle& triangle) {
  fillRowsWithMissingBody(d, measure, presentCount, firstRow, endRow, triangle);
}
#endif

void fillRowsPortable(const MarkerRows& d, DistanceMeasure measure, const int32_t* presentCount, int32_t firstRow,
                      int32_t endRow, DistanceTriangle& triangle) {
  fillRowsBody(d, measure, presentCount, firstRow, endRow, triangle);
}

void fillRowsWithMissingPortable(const MarkerRows& d, DistanceMeasure measure, const int32_t* presentCount,
                                 int32_t firstRow, int32_t endRow, DistanceTriangle& triangle) {
  fillRowsWithMissingBody(d, measure, presentCount, firstRow, endRow, triangle);
}

using FillRows = void (*)(const MarkerRows&, DistanceMeasure, const int32_t*, int32_t, int32_t, DistanceTriangle&);

// Returns the kernel for rows without (false) or with (true) a scored plane.
FillRows chooseKernel(bool withMissing) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("popcnt")) return withMissing ? fillRowsWithMissingWithPopcnt : fillRowsWithPopcnt;
#endif
  return withMissing ? fillRowsWithMissingPortable : fillRowsPortable;
}

}  // namespace

DistanceTriangle computeDistances(const FingerprintTable& table, DistanceMeasure measure, int threadCount,
                                  const DistanceRowReporter& reportRow) {
  const MarkerRows& d = table.rows;
  const int32_t f = d.rowCount;
  DistanceTriangle triangle(f);
  std::vector<int32_t> presentCount(static_cast<std::size_t>(f));
  for (int32_t i = 1; i <= f; ++i) {
    int32_t count = 0;
    for (int32_t w = 0; w < d.wordsPerRow; ++w) count += __builtin_popcountll(d.row(i)[w]);
    presentCount[i - 1] = count;
  }

  // Work is handed out in blocks of whole rows of about the same number of pairs.
  const uint64_t totalPairs = f > 1 ? static_cast<uint64_t>(f) * static_cast<uint64_t>(f - 1) / 2 : 0;
  const uint64_t pairsPerBlock = std::max<uint64_t>(
      1, std::min<uint64_t>(1u << 20, std::max<uint64_t>(4096, 65536u * 64u / std::max(1, d.wordsPerRow))));
  std::vector<int32_t> blockStart;  // first row of each block; rows 2..F
  {
    uint64_t inBlock = 0;
    for (int32_t i = 2; i <= f; ++i) {
      if (blockStart.empty() || inBlock >= pairsPerBlock) {
        blockStart.push_back(i);
        inBlock = 0;
      }
      inBlock += static_cast<uint64_t>(i - 1);
    }
    blockStart.push_back(f + 1);
  }
  const std::size_t blockCount = blockStart.size() - 1;

  static const FillRows completeKernel = chooseKernel(false);
  static const FillRows missingKernel = chooseKernel(true);
  const FillRows fillRows = d.hasMissing() ? missingKernel : completeKernel;
  std::atomic<std::size_t> nextBlock{0};
  std::atomic<uint64_t> pairsDone{0};
  std::mutex mutex;
  std::condition_variable progressed;
  int finishedWorkers = 0;  // guarded by mutex

  // Claims the next block and fills it; returns false when none is left or
  // the stage is stopping. Whoever claims a block fills all of it, so the
  // triangle is the same however many threads share the work.
  auto fillNextBlock = [&](const std::stop_token& stop) {
    if (stop.stop_requested()) return false;
    const std::size_t block = nextBlock.fetch_add(1);
    if (block >= blockCount) return false;
    fillRows(d, measure, presentCount.data(), blockStart[block], blockStart[block + 1], triangle);
    uint64_t pairs = 0;
    for (int32_t i = blockStart[block]; i < blockStart[block + 1]; ++i) pairs += static_cast<uint64_t>(i - 1);
    pairsDone.fetch_add(pairs);
    return true;
  };

  // Report rows in the order of the reading "for i, for j > i": row i has
  // F - i pairs, and is reached when the pairs of rows 1..i-1 are done.
  int32_t reported = 0;
  uint64_t pairsBeforeNext = 0;  // pairs of the rows before row reported + 1
  auto reportUpTo = [&](uint64_t done) {
    while (reported < f && pairsBeforeNext <= done) {
      ++reported;
      reportRow(reported, f);
      pairsBeforeNext += static_cast<uint64_t>(f - reported);
    }
  };
  // The last row is reported only when everything is done.
  auto reportProgress = [&] {
    const uint64_t done = pairsDone.load();
    reportUpTo(done >= totalPairs && totalPairs > 0 ? totalPairs - 1 : done);
  };

  // Declared after everything the workers use: on the way out, also through
  // an exception of reportRow, the group stops and joins them first.
  WorkerGroup group;
  const int wanted = std::min<int>(effectiveThreadCount(threadCount), static_cast<int>(std::max<std::size_t>(1, blockCount)));
  const int started = group.spawn(wanted, [&](int, std::stop_token stop) {
    while (fillNextBlock(stop)) progressed.notify_one();
    {
      std::lock_guard lock(mutex);
      ++finishedWorkers;
    }
    progressed.notify_one();
  });
  if (started == 0) {
    // Not a single thread to be had: this thread computes the blocks itself
    // and reports between them.
    const std::stop_token never;
    while (fillNextBlock(never)) reportProgress();
  } else {
    for (;;) {
      std::unique_lock lock(mutex);
      if (finishedWorkers < started) progressed.wait_for(lock, std::chrono::milliseconds(20));
      const bool finished = finishedWorkers == started;
      lock.unlock();
      if (finished) break;
      reportProgress();
    }
  }
  group.join();
  reportUpTo(totalPairs);
  return triangle;
}

void refusePairsWithoutCommonMarker(const FingerprintTable& fingerprints) {
  const std::optional<std::pair<int32_t, int32_t>> pair = firstPairWithoutCommonMarker(fingerprints);
  if (!pair) return;
  const auto recordOf = [&](int32_t f) { return std::to_string(fingerprints.firstRecord[static_cast<std::size_t>(f - 1)]); };
  throw EngineError(ErrorKind::malformedInput,
                    "fingerprints " + std::to_string(pair->first) + " and " + std::to_string(pair->second) +
                        " (records " + recordOf(pair->first) + " and " + recordOf(pair->second) +
                        ") have no marker scored in both, so they have no distance");
}

}  // namespace velmora
