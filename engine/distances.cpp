#include "engine/distances.h"

#include "engine/worker_group.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace velmora {

namespace {

constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

// Returns room for `count` floats, in huge pages when it is large: the
// triangle is touched once by every thread and freed at once, and with 4 KiB
// pages both cost more than the computing itself.
float* allocateValues(std::size_t count) {
  std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(float);
  if (bytes < 2 * hugePageBytes) {
    void* memory = std::malloc(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<float*>(memory);
  }
  bytes = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
  void* memory = std::aligned_alloc(hugePageBytes, bytes);
  if (memory == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(memory, bytes, MADV_HUGEPAGE);  // a hint: without it the pages are small
#endif
  return static_cast<float*>(memory);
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

std::vector<std::pair<int32_t, int32_t>> undefinedHuffPairs(const FingerprintTable& table) {
  const MarkerRows& d = table.rows;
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

// The same kernel twice: with the processor's popcount instruction where it
// has one (nearly every x86-64 of the last fifteen years), portable otherwise.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("popcnt"))) void fillRowsWithPopcnt(const MarkerRows& d, DistanceMeasure measure,
                                                          const int32_t* presentCount, int32_t firstRow, int32_t endRow,
                                                          DistanceTriangle& triangle) {
  fillRowsBody(d, measure, presentCount, firstRow, endRow, triangle);
}
#endif

void fillRowsPortable(const MarkerRows& d, DistanceMeasure measure, const int32_t* presentCount, int32_t firstRow,
                      int32_t endRow, DistanceTriangle& triangle) {
  fillRowsBody(d, measure, presentCount, firstRow, endRow, triangle);
}

using FillRows = void (*)(const MarkerRows&, DistanceMeasure, const int32_t*, int32_t, int32_t, DistanceTriangle&);

FillRows chooseKernel() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("popcnt")) return fillRowsWithPopcnt;
#endif
  return fillRowsPortable;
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

  static const FillRows fillRows = chooseKernel();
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

}  // namespace velmora
