// SPDX-License-Identifier: GPL-3.0-or-later
// Distance coefficients: the three measures on the sample fingerprints, the
// arithmetic of the stored floats, wide rows, and that neither the thread
// count, nor threads that cannot start, nor the order of the work changes a
// single value; a row callback that throws ends the stage and its workers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "prep/data_set_reader.h"
#include "prep/distances.h"
#include "prep/fingerprints.h"
#include "base/worker_group.h"
#include "support/process_threads.h"

namespace velmora {
namespace {

// The four sample fingerprints over five markers.
const char* sampleData = "4 5\n1 0\n1 1 1 1 1 0\n1 1 1 0 0 1\n1 0 1 0 1 1\n1 1 0 0 0 1\n";

FingerprintTable fingerprintsOf(const std::string& text) {
  return extractFingerprints(readDataSetFromText(text, true), [](int32_t, int32_t) {});
}

TEST(Distances, SampleUnderEachMeasure) {
  struct Case {
    DistanceMeasure measure;
    std::vector<float> lowerTriangle;  // rows 2..4
  } cases[] = {
      {DistanceMeasure::excoffier, {3, 3, 2, 4, 1, 3}},
      {DistanceMeasure::huff,
       {static_cast<float>(100.0 * (1.0 - 4.0 / 7.0)), static_cast<float>(100.0 * (1.0 - 4.0 / 7.0)),
        static_cast<float>(100.0 * (1.0 - 4.0 / 6.0)), static_cast<float>(100.0 * (1.0 - 2.0 / 6.0)), 20, 60}},
      {DistanceMeasure::simpleMatching, {60, 60, 40, 80, 20, 60}},
  };
  FingerprintTable d = fingerprintsOf(sampleData);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.measure));
    DistanceTriangle t = computeDistances(d, c.measure, 2, [](int32_t, int32_t) {});
    std::vector<float> values(t.row(2), t.row(2) + 6);
    EXPECT_EQ(values, c.lowerTriangle);
    EXPECT_EQ(t.at(4, 2), c.lowerTriangle[4]);
  }
}

TEST(Distances, HuffIsUndefinedOnlyForTwoEmptyFingerprints) {
  EXPECT_EQ(distanceFor(DistanceMeasure::huff, 0, 0, 0, 5), 100.0f);
  EXPECT_EQ(distanceFor(DistanceMeasure::huff, 0, 3, 0, 5), 100.0f);
  EXPECT_EQ(distanceFor(DistanceMeasure::huff, 3, 3, 3, 5), 0.0f);

  // Distinct fingerprints from a data file can never both be empty; the table can.
  FingerprintTable d;
  d.rows = MarkerRows::forMarkers(4);
  d.rows.rowCount = 4;
  d.rows.bits = {0b0000, 0b0101, 0b0000, 0b0000};
  EXPECT_EQ(undefinedHuffPairs(d), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {1, 4}, {3, 4}}));
}

// Returns a data set of `n` random distinct-ish rows over `m` markers.
std::string randomData(int32_t n, int32_t m, unsigned seed) {
  std::mt19937 random(seed);
  std::string text = std::to_string(n) + " " + std::to_string(m) + "\n1 0\n";
  for (int32_t i = 0; i < n; ++i) {
    text += "1";
    for (int32_t k = 0; k < m; ++k) text += random() % 3 == 0 ? " 1" : " 0";
    text += "\n";
  }
  return text;
}

TEST(Distances, WideRowsMatchACountOfEveryMarker) {
  for (int32_t markers : {1, 63, 64, 65, 200, 257, 1000}) {
    SCOPED_TRACE(markers);
    std::string text = randomData(40, markers, static_cast<unsigned>(markers));
    FingerprintTable d = fingerprintsOf(text);
    for (DistanceMeasure measure : {DistanceMeasure::excoffier, DistanceMeasure::huff, DistanceMeasure::simpleMatching}) {
      DistanceTriangle t = computeDistances(d, measure, 3, [](int32_t, int32_t) {});
      for (int32_t i = 2; i <= d.fingerprintCount(); ++i) {
        for (int32_t j = 1; j < i; ++j) {
          int32_t a = 0, ni = 0, nj = 0;
          for (int32_t k = 0; k < markers; ++k) {
            bool pi = (d.rows.row(i)[k >> 6] >> (k & 63)) & 1;
            bool pj = (d.rows.row(j)[k >> 6] >> (k & 63)) & 1;
            a += pi && pj;
            ni += pi;
            nj += pj;
          }
          // The counts of the pair (j, i) in the order the measures name them: i is the earlier one.
          ASSERT_EQ(t.at(i, j), distanceFor(measure, a, nj, ni, markers)) << i << "," << j;
        }
      }
    }
  }
}

TEST(Distances, ThreadCountNeverChangesAValue) {
  FingerprintTable d = fingerprintsOf(randomData(900, 150, 99));
  for (DistanceMeasure measure : {DistanceMeasure::excoffier, DistanceMeasure::huff, DistanceMeasure::simpleMatching}) {
    DistanceTriangle one = computeDistances(d, measure, 1, [](int32_t, int32_t) {});
    for (int threads : {2, 7, 16}) {
      SCOPED_TRACE(threads);
      DistanceTriangle many = computeDistances(d, measure, threads, [](int32_t, int32_t) {});
      std::size_t values = DistanceTriangle::rowOffset(d.fingerprintCount() + 1);
      EXPECT_EQ(std::memcmp(one.row(2), many.row(2), values * sizeof(float)), 0);
    }
  }
}

TEST(Distances, ReportsEveryRowOnceInOrder) {
  for (int32_t n : {1, 2, 5, 700}) {
    SCOPED_TRACE(n);
    FingerprintTable d = fingerprintsOf(randomData(n, 40, 5));
    std::vector<int32_t> rows;
    computeDistances(d, DistanceMeasure::huff, 4, [&](int32_t row, int32_t total) {
      EXPECT_EQ(total, d.fingerprintCount());
      rows.push_back(row);
    });
    std::vector<int32_t> expected(static_cast<std::size_t>(d.fingerprintCount()));
    for (int32_t i = 0; i < d.fingerprintCount(); ++i) expected[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(rows, expected);
  }
}

// Returns rows 1..n.
std::vector<int32_t> everyRow(int32_t n) {
  std::vector<int32_t> rows(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) rows[static_cast<std::size_t>(i)] = i + 1;
  return rows;
}

TEST(Distances, ThreadsThatCannotStartChangeNoValueAndNoRowReport) {
  FingerprintTable d = fingerprintsOf(randomData(2500, 100, 17));
  const std::size_t values = DistanceTriangle::rowOffset(d.fingerprintCount() + 1);
  const DistanceTriangle undisturbed = computeDistances(d, DistanceMeasure::huff, 4, [](int32_t, int32_t) {});
  // From the first start on (this thread computes alone), from the second
  // (one worker), from the fourth (three of four).
  for (int failFrom : {1, 2, 4}) {
    SCOPED_TRACE(failFrom);
    WorkerGroup::failStartsFrom(failFrom);
    std::vector<int32_t> rows;
    const DistanceTriangle t = computeDistances(d, DistanceMeasure::huff, 4, [&](int32_t row, int32_t) { rows.push_back(row); });
    WorkerGroup::failStartsFrom(0);
    EXPECT_EQ(std::memcmp(t.row(2), undisturbed.row(2), values * sizeof(float)), 0);
    EXPECT_EQ(rows, everyRow(d.fingerprintCount()));
  }
}

TEST(Distances, ARowCallbackThatThrowsStopsTheWorkersAndReachesTheCaller) {
  // Wide rows in many blocks: the workers are still busy when row 2 is reported.
  FingerprintTable d = fingerprintsOf(randomData(3000, 1000, 23));
  const int threadsBefore = testing::threadsOfThisProcess();
  for (int failFrom : {0, 1}) {
    SCOPED_TRACE(failFrom);
    WorkerGroup::failStartsFrom(failFrom);
    int32_t lastRow = 0;
    try {
      computeDistances(d, DistanceMeasure::excoffier, 4, [&](int32_t row, int32_t) {
        lastRow = row;
        if (row == 2) throw std::runtime_error("the window is gone");
      });
      ADD_FAILURE() << "the callback's exception did not reach the caller";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "the window is gone");
    }
    WorkerGroup::failStartsFrom(0);
    EXPECT_EQ(lastRow, 2);
    EXPECT_EQ(testing::threadsOnceSettledTo(threadsBefore), threadsBefore);
  }
  // Nothing is left over for the next run.
  std::vector<int32_t> rows;
  computeDistances(d, DistanceMeasure::excoffier, 4, [&](int32_t row, int32_t) { rows.push_back(row); });
  EXPECT_EQ(rows, everyRow(d.fingerprintCount()));
}

}  // namespace
}  // namespace velmora
