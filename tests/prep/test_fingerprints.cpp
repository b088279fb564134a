// SPDX-License-Identifier: GPL-3.0-or-later
// Fingerprint extraction: numbering by first occurrence, counts per
// population, the reduced rows, and the "Row i" sequence it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/data_set_reader.h"
#include "prep/fingerprints.h"

namespace velmora {
namespace {

// Feeds small data set texts through the reader and the fingerprint extraction, then checks the
// resulting table against values worked out by hand or counted independently. Each test gets its
// data through `extract`, which keeps the data set, the table and the row numbers reported on the
// way together, so one call serves checks on the result and on the progress reports. A text gives
// the record and marker counts, the presence and absence codes, then one line per record.
struct Extracted {
  DataSet dataSet;
  FingerprintTable fingerprints;
  std::vector<int32_t> rows;
};

Extracted extract(const std::string& text, bool twoLevel = true) {
  Extracted result{readDataSetFromText(text, twoLevel), {}, {}};
  // The callback appends to `result.rows` while the extraction is still running, so the order of
  // the reports is kept as well as their number.
  result.fingerprints =
      extractFingerprints(result.dataSet, [&](int32_t row, int32_t) { result.rows.push_back(row); });
  return result;
}

// Entries keep their stored order, so comparisons with the result also fix the order of
// fingerprints within a population.
std::vector<std::pair<int32_t, int32_t>> counts(const FingerprintTable& f, int32_t population) {
  std::vector<std::pair<int32_t, int32_t>> result;
  for (const FingerprintCount& entry : f.countsByPopulation[population]) result.emplace_back(entry.fingerprint, entry.count);
  return result;
}

TEST(Fingerprints, NumberingByFirstOccurrence) {
  struct Case {
    const char* name;
    const char* text;
    int32_t fingerprintCount;
    std::vector<int32_t> fingerprintOf;
  } cases[] = {
      {"all identical", "4 2\n1 0\n1 1 0\n2 1 0\n1 1 0\n3 1 0\n", 1, {1, 1, 1, 1}},
      {"all distinct", "4 2\n1 0\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n", 4, {1, 2, 3, 4}},
      {"2 and 5 identical", "6 3\n1 0\n1 0 0 0\n1 1 1 1\n1 0 0 1\n1 0 1 0\n1 1 1 1\n1 1 0 0\n", 5,
       {1, 2, 3, 4, 2, 5}},
      {"no markers", "3 0\n1 0\n1\n2\n1\n", 1, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Extracted e = extract(c.text);
    EXPECT_EQ(e.fingerprints.fingerprintCount(), c.fingerprintCount);
    EXPECT_EQ(e.fingerprints.fingerprintOf, c.fingerprintOf);
    EXPECT_EQ(e.fingerprints.rows.rowCount, c.fingerprintCount);
    for (std::size_t i = 0; i < c.fingerprintOf.size(); ++i) {
      // A new fingerprint takes the next free number, so a record is a duplicate exactly when its
      // number is not above the largest before it. In 1,2,3,4,2,5 the fifth record (2 <= 4) is one
      // and the sixth (5 > 4) is not. Without `i > 0` the first record would be compared with
      // itself and expected to be a duplicate.
      EXPECT_EQ(e.fingerprints.isDuplicate[i] != 0, i > 0 && c.fingerprintOf[i] <= *std::max_element(c.fingerprintOf.begin(), c.fingerprintOf.begin() + static_cast<std::ptrdiff_t>(i)));
    }
  }
}

TEST(Fingerprints, ReducedRowsAreTheRepresentativesInFileOrder) {
  Extracted e = extract("6 3\n1 0\n1 0 0 0\n1 1 1 1\n1 0 0 1\n1 0 1 0\n1 1 1 1\n1 1 0 0\n");
  // Marker 1 is the lowest bit, so the row "0 0 1" is 0b100. Record 5 repeats record 2 and adds no
  // row.
  std::vector<uint64_t> expected = {0b000, 0b111, 0b100, 0b010, 0b001};
  EXPECT_EQ(e.fingerprints.rows.bits, expected);
}

TEST(Fingerprints, CountsPerPopulation) {
  // Region 1: populations 1 and 3 (2 empty); region 2: population 1 (running number 4).
  Extracted e = extract("7 2\n1 0\n1 1 1 0\n1 3 1 0\n2 1 1 0\n1 3 0 1\n1 1 1 0\n1 3 1 0\n2 1 0 0\n", false);
  // Running numbers 1 to 4 index the table directly, which leaves slot 0 as the fifth entry.
  ASSERT_EQ(e.fingerprints.countsByPopulation.size(), 5u);
  EXPECT_EQ(counts(e.fingerprints, 1), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
  EXPECT_TRUE(counts(e.fingerprints, 2).empty());
  EXPECT_EQ(counts(e.fingerprints, 3), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 1}}));
  EXPECT_EQ(counts(e.fingerprints, 4), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {3, 1}}));
  // Every member carries exactly one fingerprint.
  for (auto [population, size] : std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 3}, {4, 2}}) {
    int32_t sum = 0;
    for (const FingerprintCount& entry : e.fingerprints.countsByPopulation[population]) sum += entry.count;
    EXPECT_EQ(sum, size) << population;
  }
}

TEST(Fingerprints, ReportsRowsOneToNTwice) {
  Extracted e = extract("3 1\n1 0\n1 1\n1 1\n1 0\n");
  // The numbers count records, not fingerprints: three are reported although records 1 and 2 are
  // identical.
  EXPECT_EQ(e.rows, (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
}

TEST(Fingerprints, WideRowsAndHashCollisionsStillCompareWholeRows) {
  // 3000 individuals over 130 markers (three words a row), many sharing rows.
  std::string text = "3000 130\n1 0\n";
  std::vector<std::string> distinct;
  for (int32_t i = 0; i < 3000; ++i) {
    std::string row;
    int32_t pattern = (i * 7919) % 1000;  // 1000 distinct patterns
    // The last ten markers hold the bits of `pattern`, which stays below 1024, so different
    // patterns always give different rows. Pattern 5 sets indexes 5, 120 and 122.
    for (int32_t k = 0; k < 130; ++k) row += ((pattern >> (k % 10)) & 1) != 0 && k >= 120 ? " 1" : (k == pattern % 120 ? " 1" : " 0");
    text += "1" + row + "\n";
    // Comparing whole row strings gives a reference count that does not depend on hashing.
    if (std::find(distinct.begin(), distinct.end(), row) == distinct.end()) distinct.push_back(row);
  }
  Extracted e = extract(text);
  EXPECT_EQ(e.fingerprints.fingerprintCount(), static_cast<int32_t>(distinct.size()));
}

}  // namespace
}  // namespace velmora
