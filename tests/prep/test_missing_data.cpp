// SPDX-License-Identifier: GPL-3.0-or-later
// Missing data through the engine: the reader's code, the two filters and
// their order, fingerprints with missing states, the distances of pairs with
// states not scored (by hand and against R), the pairs that have no distance,
// and what a whole run writes and says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "prep/data_set_reader.h"
#include "prep/distances.h"
#include "base/engine_error.h"
#include "prep/fingerprints.h"
#include "prep/messages.h"
#include "prep/missing_data.h"
#include "prep/number_format.h"
#include "prep/run_driver.h"
#include "support/test_support.h"

namespace velmora {
namespace {

using testing::crlfLines;
using testing::readFile;
using testing::RecordingHost;
using testing::TemporaryDirectory;
using testing::writeFile;

constexpr DistanceMeasure allMeasures[] = {DistanceMeasure::excoffier, DistanceMeasure::huff,
                                          DistanceMeasure::simpleMatching};

// Returns `choice` with the code -1 and the given limits.
MissingDataChoice codeMinusOne(double perMarker = 100, double perIndividual = 100) {
  return MissingDataChoice{-1, perMarker, perIndividual};
}

struct Prepared {
  DataSet dataSet;
  MissingDataTally tally;
  FingerprintTable fingerprints;
};

// Reads `text` with `choice`, filters and extracts as a run does.
Prepared prepare(const std::string& text, const MissingDataChoice& choice, bool twoLevel = true) {
  Prepared p;
  p.dataSet = readDataSetFromText(text, twoLevel, choice.code);
  p.tally = applyMissingDataFilters(p.dataSet, choice);
  p.fingerprints = extractFingerprints(p.dataSet, [](int32_t, int32_t) {});
  return p;
}

// Returns the bare real of `value`, as the distance file shows it.
std::string shown(float value) {
  char text[maxBareRealLength];
  return std::string(text, formatBareReal(value, text));
}

TEST(MissingData, TheReaderKeepsStatesNotScoredApart) {
  DataSet d = readDataSetFromText("2 3\n1 0\n1 1 -1 0\n1 -1.0 0 1\n", true, -1);
  ASSERT_TRUE(d.states.hasMissing());
  EXPECT_EQ(d.states.scored, (std::vector<uint64_t>{0b101, 0b110}));
  EXPECT_EQ(d.states.bits, (std::vector<uint64_t>{0b001, 0b100}));

  // A code given but never met: the rows are those of complete data.
  DataSet complete = readDataSetFromText("2 3\n1 0\n1 1 0 0\n1 0 0 1\n", true, -1);
  EXPECT_FALSE(complete.states.hasMissing());

  // Without a code, the same state is the marker-code failure.
  try {
    readDataSetFromText("2 3\n1 0\n1 1 -1 0\n1 0 0 1\n", true);
    FAIL() << "no error";
  } catch (const EngineError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::markerCode);
  }
}

TEST(MissingData, ACodeThatIsAlsoAMarkerCodeIsRefused) {
  struct Case {
    int32_t code;
    const char* where;
  } cases[] = {
      {1, "the missing-value code 1 is also the presence code of the data set"},
      {0, "the missing-value code 0 is also the absence code of the data set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    try {
      readDataSetFromText("1 2\n1 0\n1 1 0\n", true, c.code);
      FAIL() << "no error";
    } catch (const EngineError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::malformedInput);
      EXPECT_EQ(error.where(), c.where);
    }
  }
}

TEST(MissingData, HandWorkedPairsUnderEachMeasure) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    std::string distances[3];  // Excoffier, Huff, Simple Matching as the distance file shows them
    bool huffUndefined;
  } cases[] = {
      {"complete pair", "1 1 0 0", "1 0 1 0", {"2", "50", "50"}, false},
      // Markers 1-3 compared: a 1, b 1, c 1, d 0; M' 4.
      {"one side missing", "1 1 0 -1", "1 0 1 0", {"2.666667", "50", "66.66666"}, false},
      // Markers 3-5 compared: a 1, b 1, c 0, d 1; M' 5.
      {"both sides missing", "-1 1 0 1 1", "1 -1 0 0 1", {"1.666667", "33.33333", "33.33333"}, false},
      // Markers 1-5 compared: a 2, b 2, c 1, d 0; M' 6.
      {"the worked example", "1 1 1 1 0 -1", "1 1 0 0 1 1", {"3.6", "42.85714", "60"}, false},
      // Markers 2-3 compared, both absent in both: 2a + b + c = 0.
      {"Huff undefined on the scored markers", "1 0 0 -1", "-1 0 0 1", {"0", "100", "0"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string markers = std::to_string(std::count(c.first, c.first + std::strlen(c.first), ' ') + 1);
    const std::string text = "2 " + markers + "\n1 0\n1 " + c.first + "\n1 " + c.second + "\n";
    const Prepared p = prepare(text, codeMinusOne());
    ASSERT_EQ(p.fingerprints.fingerprintCount(), 2);
    EXPECT_FALSE(firstPairWithoutCommonMarker(p.fingerprints));
    for (std::size_t m = 0; m < 3; ++m) {
      SCOPED_TRACE(measureInfo(allMeasures[m]).commandLineName);
      const DistanceTriangle t = computeDistances(p.fingerprints, allMeasures[m], 1, [](int32_t, int32_t) {});
      EXPECT_EQ(shown(t.at(2, 1)), c.distances[m]);
    }
    EXPECT_EQ(undefinedHuffPairs(p.fingerprints).size(), c.huffUndefined ? 1u : 0u);
  }
}

TEST(MissingData, PairsWithoutAMarkerScoredInBoth) {
  // Fingerprints 2 and 4 share no scored marker; 2 and 3, 3 and 4 share one.
  const Prepared p = prepare("4 3\n1 0\n1 1 1 1\n1 1 1 -1\n1 -1 0 0\n1 -1 -1 1\n", codeMinusOne());
  EXPECT_EQ(firstPairWithoutCommonMarker(p.fingerprints), std::make_pair(2, 4));
  // Such pairs are not among the undefined Huff distances: they have no distance at all.
  EXPECT_TRUE(undefinedHuffPairs(p.fingerprints).empty());

  // Complete data never have one.
  EXPECT_FALSE(firstPairWithoutCommonMarker(prepare("2 2\n1 0\n1 1 0\n1 0 1\n", codeMinusOne()).fingerprints));
}

TEST(MissingData, UndefinedHuffPairsAreFoundAmongManyRows) {
  // A brute-force count over random sparse rows with many missing states
  // checks the candidate search that finds the undefined pairs.
  std::mt19937 random(5);
  std::string text = "120 12\n1 0\n";
  for (int i = 0; i < 120; ++i) {
    text += "1";
    for (int k = 0; k < 12; ++k) {
      const unsigned draw = random() % 10;
      text += draw < 5 ? " -1" : draw < 9 ? " 0" : " 1";
    }
    text += "\n";
  }
  const Prepared p = prepare(text, codeMinusOne());
  const MarkerRows& rows = p.fingerprints.rows;
  std::vector<std::pair<int32_t, int32_t>> undefined, uncompared;
  for (int32_t i = 1; i <= rows.rowCount; ++i) {
    for (int32_t j = i + 1; j <= rows.rowCount; ++j) {
      int compared = 0, present = 0;
      for (int32_t k = 0; k < rows.markerCount; ++k) {
        if (!rows.isScored(i, k) || !rows.isScored(j, k)) continue;
        ++compared;
        present += rows.isPresent(i, k) + rows.isPresent(j, k);
      }
      if (compared == 0) uncompared.emplace_back(i, j);
      if (compared > 0 && present == 0) undefined.emplace_back(i, j);
    }
  }
  ASSERT_FALSE(undefined.empty());
  ASSERT_FALSE(uncompared.empty());
  EXPECT_EQ(undefinedHuffPairs(p.fingerprints), undefined);
  EXPECT_EQ(firstPairWithoutCommonMarker(p.fingerprints), uncompared.front());
}

TEST(MissingData, WideRowsMatchTheDefinitionsMarkerByMarker) {
  // Every row width the kernel treats apart (one to four words, more), and
  // both sides of the width up to which Excoffier's quotient is taken in float.
  for (int32_t markers : {1, 63, 64, 65, 200, 257, 4096, 4097, 6000}) {
    SCOPED_TRACE(markers);
    std::mt19937 random(static_cast<unsigned>(markers));
    std::string text = "14 " + std::to_string(markers) + "\n1 0\n";
    for (int i = 0; i < 14; ++i) {
      text += "1";
      for (int32_t k = 0; k < markers; ++k) text += random() % 5 == 0 ? " -1" : random() % 2 ? " 1" : " 0";
      text += "\n";
    }
    const Prepared p = prepare(text, codeMinusOne());
    const MarkerRows& rows = p.fingerprints.rows;
    for (DistanceMeasure measure : allMeasures) {
      SCOPED_TRACE(static_cast<int>(measure));
      const DistanceTriangle t = computeDistances(p.fingerprints, measure, 2, [](int32_t, int32_t) {});
      for (int32_t i = 2; i <= rows.rowCount; ++i) {
        for (int32_t j = 1; j < i; ++j) {
          int32_t a = 0, differing = 0, compared = 0;
          for (int32_t k = 0; k < markers; ++k) {
            if (!rows.isScored(i, k) || !rows.isScored(j, k)) continue;
            ++compared;
            a += rows.isPresent(i, k) && rows.isPresent(j, k);
            differing += rows.isPresent(i, k) != rows.isPresent(j, k);
          }
          if (compared == 0) continue;  // no distance: the run ends before computing one
          float expected = 0;
          if (measure == DistanceMeasure::excoffier) {
            expected = static_cast<float>(static_cast<double>(differing) * markers / compared);
          } else if (measure == DistanceMeasure::huff) {
            expected = 2 * a + differing == 0 ? 100.0f
                                              : static_cast<float>(100.0 * (1.0 - static_cast<double>(2 * a) /
                                                                                      (2 * a + differing)));
          } else {
            expected = static_cast<float>(100.0 * (1.0 - static_cast<double>(compared - differing) / compared));
          }
          ASSERT_EQ(t.at(i, j), expected) << i << "," << j;
        }
      }
    }
  }
}

TEST(MissingData, PairsScoredThroughoutKeepTheirCompleteDataDistances) {
  // Rows 1-30 complete, rows 31-60 with missing states: every distance among
  // the complete rows equals that of the complete rows alone, bit for bit.
  std::mt19937 random(3);
  std::string complete = "30 150\n1 0\n", mixed = "60 150\n1 0\n";
  for (int i = 0; i < 60; ++i) {
    std::string row = "1";
    for (int k = 0; k < 150; ++k) {
      const bool missing = i >= 30 && random() % 10 == 0;
      row += missing ? " -1" : random() % 2 ? " 1" : " 0";
    }
    row += "\n";
    if (i < 30) complete += row;
    mixed += row;
  }
  const Prepared whole = prepare(complete, codeMinusOne());
  const Prepared withMissing = prepare(mixed, codeMinusOne());
  ASSERT_FALSE(whole.fingerprints.rows.hasMissing());
  ASSERT_TRUE(withMissing.fingerprints.rows.hasMissing());
  for (DistanceMeasure measure : allMeasures) {
    SCOPED_TRACE(static_cast<int>(measure));
    const DistanceTriangle expected = computeDistances(whole.fingerprints, measure, 2, [](int32_t, int32_t) {});
    const DistanceTriangle got = computeDistances(withMissing.fingerprints, measure, 2, [](int32_t, int32_t) {});
    for (int32_t i = 2; i <= 30; ++i) {
      EXPECT_EQ(std::memcmp(expected.row(i), got.row(i), sizeof(float) * static_cast<std::size_t>(i - 1)), 0) << i;
    }
  }
}

TEST(MissingData, ThreadCountNeverChangesAValue) {
  std::mt19937 random(8);
  std::string text = "700 130\n1 0\n";
  for (int i = 0; i < 700; ++i) {
    text += "1";
    for (int k = 0; k < 130; ++k) text += random() % 10 == 0 ? " -1" : random() % 2 ? " 1" : " 0";
    text += "\n";
  }
  const Prepared p = prepare(text, codeMinusOne());
  for (DistanceMeasure measure : allMeasures) {
    DistanceTriangle one = computeDistances(p.fingerprints, measure, 1, [](int32_t, int32_t) {});
    for (int threads : {3, 12}) {
      SCOPED_TRACE(threads);
      DistanceTriangle many = computeDistances(p.fingerprints, measure, threads, [](int32_t, int32_t) {});
      const std::size_t values = DistanceTriangle::rowOffset(p.fingerprints.fingerprintCount() + 1);
      EXPECT_EQ(std::memcmp(one.row(2), many.row(2), values * sizeof(float)), 0);
    }
  }
}

TEST(MissingData, AMissingStateIsAStateOfItsOwnInAFingerprint) {
  const Prepared p = prepare(
      "6 3\n1 0\n"
      "1 1 0 1\n"
      "1 1 0 1\n"     // the same as record 1
      "2 1 -1 1\n"    // differs from record 1 only where it is missing
      "2 1 -1 1\n"    // the same as record 3, missing states included
      "1 -1 0 1\n"
      "2 1 0 -1\n",
      codeMinusOne());
  EXPECT_EQ(p.fingerprints.fingerprintOf, (std::vector<int32_t>{1, 1, 2, 2, 3, 4}));
  EXPECT_EQ(p.fingerprints.firstRecord, (std::vector<int32_t>{1, 3, 5, 6}));
  EXPECT_EQ(p.fingerprints.rows.scored, (std::vector<uint64_t>{0b111, 0b101, 0b110, 0b011}));
}

TEST(MissingData, ShareLimitsAtTheirEdges) {
  struct Case {
    int64_t count, total;
    double percent;
    bool exceeds;
  } cases[] = {
      {1, 20, 5, false},  {1, 19, 5, true},    {2, 40, 5, false},          {3, 40, 5, true},
      {1, 40, 2.5, false}, {2, 40, 2.5, true}, {0, 7, 0, false},           {1, 32767, 0, true},
      {10, 10, 100, false}, {1, 3, 33.333333, true}, {1, 3, 33.333334, false}, {32767, 32767, 99.999, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.total) + " at " + std::to_string(c.percent));
    EXPECT_EQ(exceedsShare(c.count, c.total, c.percent), c.exceeds);
  }
}

// The code and the percentage as both front ends read them from the user,
// and the percentage written back so that it reads as the same number.
TEST(MissingData, CodesAndPercentagesAsTheUserWritesThem) {
  const std::pair<const char*, std::optional<int32_t>> codes[] = {
      {"-1", -1}, {"9", 9}, {"+9", 9}, {"-32768", -32768}, {"32767", 32767}, {"0", 0},
      {"32768", std::nullopt}, {"-32769", std::nullopt}, {"1.5", std::nullopt}, {"", std::nullopt},
      {"+", std::nullopt}, {"- 1", std::nullopt}, {" 9", std::nullopt}, {"9x", std::nullopt}, {"++9", std::nullopt},
  };
  for (const auto& [text, code] : codes) {
    SCOPED_TRACE(std::string("code '") + text + "'");
    EXPECT_EQ(parseMissingCode(text), code);
  }
  const std::pair<const char*, std::optional<double>> percents[] = {
      {"5", 5.0}, {"0", 0.0}, {"100", 100.0}, {"100.0", 100.0}, {"12.5", 12.5}, {".5", 0.5}, {"5.", 5.0},
      {"100.0001", std::nullopt}, {"101", std::nullopt}, {"-1", std::nullopt}, {"+5", std::nullopt},
      {"1e1", std::nullopt}, {"5%", std::nullopt}, {"5,5", std::nullopt}, {"", std::nullopt}, {".", std::nullopt},
      {"1.2.3", std::nullopt}, {" 5", std::nullopt},
  };
  for (const auto& [text, percent] : percents) {
    SCOPED_TRACE(std::string("percent '") + text + "'");
    EXPECT_EQ(parseMissingPercent(text), percent);
  }
  for (double percent : {0.0, 5.0, 12.5, 0.1, 33.333333, 1e-7, 99.99999999999999, 100.0}) {
    SCOPED_TRACE(percent);
    const std::string text = missingPercentText(percent);
    EXPECT_EQ(parseMissingPercent(text), percent) << text;
  }
  EXPECT_EQ(missingPercentText(5), "5");
  EXPECT_EQ(missingPercentText(12.5), "12.5");
  EXPECT_EQ(missingPercentText(0.1), "0.1");
  EXPECT_EQ(missingPercentText(1e-7), "0.0000001");
}

// Returns a data set of `n` records over `m` markers, all "1", with marker
// states set to -1 where `missing` says (record, marker), both from 1.
std::string dataWithMissing(int n, int m, const std::vector<std::pair<int, int>>& missing) {
  std::vector<std::vector<std::string>> states(static_cast<std::size_t>(n), std::vector<std::string>(m, "1"));
  for (auto [record, marker] : missing) states[record - 1][marker - 1] = "-1";
  std::string text = std::to_string(n) + " " + std::to_string(m) + "\n1 0\n";
  for (int i = 0; i < n; ++i) {
    text += std::to_string(i % 2 + 1);
    for (const std::string& state : states[i]) text += " " + state;
    text += "\n";
  }
  return text;
}

TEST(MissingData, FiltersMarkersFirstThenIndividualsOverTheKeptMarkers) {
  struct Case {
    const char* name;
    int n, m;
    std::vector<std::pair<int, int>> missing;
    double perMarker, perIndividual;
    std::vector<int32_t> leftOutMarkers, leftOutRecords;
    int64_t missingKept;
  } cases[] = {
      {"one of 20 is exactly 5 %: kept", 20, 2, {{3, 1}}, 5, 100, {}, {}, 1},
      {"one of 19 is just above 5 %: left out", 19, 2, {{3, 1}}, 5, 100, {1}, {}, 0},
      {"the default keeps no marker with any missing state below 20 individuals", 10, 4, {{1, 2}, {2, 4}}, 5, 100,
       {2, 4}, {}, 0},
      // Record 2 misses 2 of 4 markers (50 %), but one of them is left out:
      // over the 3 kept markers it misses 1 (33 %), so it stays at 40 %.
      {"individuals are judged on the kept markers", 4, 4, {{2, 1}, {3, 1}, {2, 2}}, 30, 40, {1}, {}, 1},
      {"an individual just above its limit", 4, 4, {{2, 1}, {3, 1}, {2, 2}}, 30, 33, {1}, {2}, 0},
      {"an individual exactly at its limit", 5, 4, {{2, 1}}, 100, 25, {}, {}, 1},
      {"nothing left out at 100 %", 3, 2, {{1, 1}, {2, 1}, {3, 1}, {1, 2}}, 100, 100, {}, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Prepared p = prepare(dataWithMissing(c.n, c.m, c.missing), codeMinusOne(c.perMarker, c.perIndividual));
    EXPECT_EQ(p.tally.leftOutMarkers, c.leftOutMarkers);
    EXPECT_EQ(p.tally.leftOutRecords, c.leftOutRecords);
    EXPECT_EQ(p.tally.missingStates, static_cast<int64_t>(c.missing.size()));
    EXPECT_EQ(p.tally.missingStatesKept, c.missingKept);
    EXPECT_EQ(p.dataSet.markerCount, c.m - static_cast<int32_t>(c.leftOutMarkers.size()));
    EXPECT_EQ(p.dataSet.individualCount, c.n - static_cast<int32_t>(c.leftOutRecords.size()));
    // Data left without a missing state take the complete-data path.
    EXPECT_EQ(p.dataSet.states.hasMissing(), c.missingKept > 0);
  }
}

TEST(MissingData, LeavingOutEverythingIsAnError) {
  struct Case {
    const char* name;
    std::string data;
    MissingDataChoice choice;
    const char* where;
  } cases[] = {
      {"no marker left", dataWithMissing(4, 2, {{1, 1}, {2, 2}}), codeMinusOne(5),
       "no marker is left: every one of the 2 markers has more than 5 % missing"},
      {"no individual left", dataWithMissing(2, 4, {{1, 1}, {2, 2}}), codeMinusOne(100, 0),
       "no individual is left: every one of the 2 records has more than 0 % of the 4 kept markers missing"},
      {"a limit outside 0..100", dataWithMissing(2, 2, {{1, 1}}), codeMinusOne(101),
       "the largest missing share per marker, 101 %, is outside 0..100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSet d = readDataSetFromText(c.data, true, c.choice.code);
    try {
      applyMissingDataFilters(d, c.choice);
      FAIL() << "no error";
    } catch (const EngineError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::malformedInput);
      EXPECT_EQ(error.where(), c.where);
    }
  }
}

// One reference set of the committed R figures: the limits and the distances
// row by row, NaN where R has none.
struct Reference {
  double perMarker = 0, perIndividual = 0;
  std::vector<std::vector<double>> byMeasure[3];  // [measure][i - 2][j - 1]
};

std::vector<Reference> readReferences() {
  std::ifstream in(VELMORA_SOURCE_DIR "/tests/data/expected/prep/missing_reference_distances.csv");
  std::string line;
  std::getline(in, line);
  std::vector<Reference> references;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string perMarker, perIndividual, measure, i, j, value;
    std::getline(fields, perMarker, ',');
    std::getline(fields, perIndividual, ',');
    std::getline(fields, measure, ',');
    std::getline(fields, i, ',');
    std::getline(fields, j, ',');
    std::getline(fields, value, ',');
    if (references.empty() || references.back().perMarker != std::stod(perMarker) ||
        references.back().perIndividual != std::stod(perIndividual)) {
      references.push_back({std::stod(perMarker), std::stod(perIndividual), {}});
    }
    const auto m = static_cast<std::size_t>(*measureNamed(measure));
    std::vector<std::vector<double>>& rows = references.back().byMeasure[m];
    if (std::stoi(j) == 1) rows.emplace_back();
    rows.back().push_back(value == "NaN" ? std::nan("") : std::stod(value));
  }
  return references;
}

TEST(MissingData, DistancesAgreeWithR) {
  // R: dist(X, "manhattan"), 100 * vegan::vegdist(X, "bray", binary = TRUE,
  // na.rm = TRUE) and 100 * ape::dist.gene(X, "percentage", pairwise.deletion
  // = TRUE) on the distinct rows left by the same limits
  // (tests/data/expected/prep/make_missing_expected.R).
  const std::string text = readFile(VELMORA_SOURCE_DIR "/tests/data/prep/missing_reference.dat");
  const std::vector<Reference> references = readReferences();
  ASSERT_EQ(references.size(), 4u);
  for (const Reference& reference : references) {
    SCOPED_TRACE("limits " + shown(static_cast<float>(reference.perMarker)) + " and " +
                 shown(static_cast<float>(reference.perIndividual)));
    const Prepared p = prepare(text, MissingDataChoice{9, reference.perMarker, reference.perIndividual});
    for (std::size_t m = 0; m < 3; ++m) {
      SCOPED_TRACE(measureInfo(allMeasures[m]).commandLineName);
      const std::vector<std::vector<double>>& rows = reference.byMeasure[m];
      ASSERT_EQ(p.fingerprints.fingerprintCount(), static_cast<int32_t>(rows.size()) + 1);
      const DistanceTriangle t = computeDistances(p.fingerprints, allMeasures[m], 2, [](int32_t, int32_t) {});
      const auto undefined = undefinedHuffPairs(p.fingerprints);
      for (int32_t i = 2; i <= p.fingerprints.fingerprintCount(); ++i) {
        for (int32_t j = 1; j < i; ++j) {
          const double r = rows[static_cast<std::size_t>(i - 2)][static_cast<std::size_t>(j - 1)];
          if (std::isnan(r)) {
            // R has no value where 2a + b + c = 0; VELMORA says so and writes 100.
            EXPECT_EQ(allMeasures[m], DistanceMeasure::huff);
            EXPECT_EQ(t.at(i, j), 100.0f);
            EXPECT_NE(std::find(undefined.begin(), undefined.end(), std::make_pair(j, i)), undefined.end());
          } else {
            EXPECT_EQ(shown(t.at(i, j)), shown(static_cast<float>(r))) << "row " << i << ", column " << j;
          }
        }
      }
    }
  }
}

// Whole runs with missing states.
class MissingDataRun : public ::testing::Test {
 protected:
  MissingDataRun() {
    host.inputs.distanceFileName = "d.dis";
    host.inputs.groupFileName = "g.grp";
    host.inputs.populationName = "pop";
    host.inputs.fingerprintFileName = "key.txt";
    settings.outputDirectory = directory.prefix();
    settings.dataFilePath = directory.file("data.dat");
    settings.twoLevelAnalysis = true;
    host.recordRows = false;
  }

  RunOutcome run(const std::string& data) {
    host.events.clear();
    host.messages.clear();
    writeFile(settings.dataFilePath, data);
    return startRun(host, settings, options);
  }

  // Returns every output file of the last run (all but the data file), by name.
  std::map<std::string, std::string> outputs() {
    std::map<std::string, std::string> files;
    for (const std::string& name : directory.fileNames()) {
      if (name != "data.dat") files[name] = readFile(directory.file(name));
    }
    return files;
  }

  TemporaryDirectory directory;
  RecordingHost host;
  RunSettings settings;
  RunOptions options;
};

// Three-level: region 1 populations 1 and 2, region 2 population 1. Record 3
// (the only member of region 1's population 2) misses 2 of 5 markers, marker
// 5 misses 2 of 6 records, and record 5 misses marker 2.
const char* regionsData =
    "6 5\n1 0\n"
    "1 1 1 0 1 1 0\n"
    "1 1 1 0 1 1 9\n"
    "1 2 9 1 9 0 1\n"
    "2 1 0 1 1 0 0\n"
    "2 1 1 9 0 0 9\n"
    "2 1 1 0 1 1 0\n";

TEST_F(MissingDataRun, LeftOutIsAsIfNotInTheFileButPopulationsKeepTheirNumbers) {
  // Marker 5 and then record 3 left out give the distances and fingerprints of
  // the data set without them, written by hand, apart from the missing state
  // left in record 5. The populations stay those of the file: region 1's
  // population 2, whose only member was left out, keeps its running number
  // with no members, so the numbers (and a labels file's names) still fit.
  settings.twoLevelAnalysis = false;
  settings.missingData = MissingDataChoice{9, 20, 30};
  ASSERT_EQ(run(regionsData), RunOutcome::completed) << host.failureWhere;
  std::map<std::string, std::string> filtered = outputs();
  EXPECT_EQ(filtered["g.grp"], crlfLines({" 2 regions containing a total of 3 populations", " 1  2 ", " 3 "}));
  EXPECT_EQ(filtered["pop2.pop"], crlfLines({" 0 fingerprints in population 2 "}));

  settings.missingData = MissingDataChoice{9, 100, 100};
  for (const std::string& name : directory.fileNames()) {
    if (name != "data.dat") std::remove(directory.file(name).c_str());
  }
  ASSERT_EQ(run("5 4\n1 0\n"
                "1 1 1 0 1 1\n"
                "1 1 1 0 1 1\n"
                "2 1 0 1 1 0\n"
                "2 1 1 9 0 0\n"
                "2 1 1 0 1 1\n"),
            RunOutcome::completed)
      << host.failureWhere;
  std::map<std::string, std::string> byHand = outputs();
  EXPECT_EQ(filtered["d.dis"], byHand["d.dis"]);
  EXPECT_EQ(filtered["key.txt"], byHand["key.txt"]);
  EXPECT_EQ(filtered["pop1.pop"], byHand["pop1.pop"]);
  // Region 2's population: running number 3 here, 2 in the file written by hand.
  std::string third = filtered["pop3.pop"];
  third.replace(third.find("population 3 "), 13, "population 2 ");
  EXPECT_EQ(third, byHand["pop2.pop"]);
}

TEST_F(MissingDataRun, SummaryBeforeTheCompletionMessageAndTheReport) {
  settings.twoLevelAnalysis = false;
  settings.missingData = MissingDataChoice{9, 20, 30};
  options.missingReportPath = directory.file("missing.csv");
  ASSERT_EQ(run(regionsData), RunOutcome::completed) << host.failureWhere;
  const std::string summary =
      "Missing data: 5 of 30 states missing (16.67 %); markers left out (more than 20 % missing): 5; "
      "individuals left out (more than 30 % of the kept markers missing): records 3; "
      "1 missing state remains, compared pair by pair";
  ASSERT_GE(host.events.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(host.events.end() - 3, host.events.end()),
            (std::vector<std::string>{"close", "message: " + summary, "message: AMOVA imput files created."}));
  EXPECT_EQ(readFile(directory.file("missing.csv")),
            crlfLines({"kind,number,missing,scored", "marker,1,1,5", "marker,2,1,5", "marker,3,1,5", "marker,4,0,6",
                       "marker,5,2,4", "individual,1,0,4", "individual,2,0,4", "individual,3,2,2",
                       "individual,4,0,4", "individual,5,1,3", "individual,6,0,4"}));
  // The kept markers' states as stored, the missing code included.
  const std::string key = readFile(directory.file("key.txt"));
  EXPECT_EQ(key.substr(key.find("\r\n\r\n") + 4), crlfLines({" 1       1,0,1,1", " 2       0,1,1,0", " 3       1,9,0,0"}));
}

TEST_F(MissingDataRun, ACodeWithNothingMissingChangesNothing) {
  const char* data = "5 5\r\n1 0\r\n1 1 1 1 1 0\r\n1 1 1 0 0 1\r\n2 0 1 0 1 1\r\n2 1 0 0 0 1\r\n2 1 1 1 1 0\r\n";
  for (DistanceMeasure measure : allMeasures) {
    SCOPED_TRACE(static_cast<int>(measure));
    host.inputs.distanceMeasure = measure;
    settings.missingData = MissingDataChoice{};
    ASSERT_EQ(run(data), RunOutcome::completed);
    const std::map<std::string, std::string> without = outputs();
    const std::vector<std::string> eventsWithout = host.events;
    settings.missingData = MissingDataChoice{-1, 0, 0};
    ASSERT_EQ(run(data), RunOutcome::completed);
    EXPECT_EQ(outputs(), without);
    EXPECT_EQ(host.events, eventsWithout);  // no summary: nothing was missing
  }
}

TEST_F(MissingDataRun, APairWithoutACommonScoredMarkerEndsTheRun) {
  // Record 2 is left out (75 % missing); fingerprints 2 and 3 are records 3 and 4.
  settings.missingData = MissingDataChoice{-1, 100, 60};
  EXPECT_EQ(run("4 4\n1 0\n1 1 0 1 0\n1 -1 -1 -1 1\n1 1 1 -1 -1\n1 -1 -1 0 1\n"), RunOutcome::generalError);
  EXPECT_EQ(host.failureWhere,
            "fingerprints 2 and 3 (records 3 and 4) have no marker scored in both, so they have no distance");
  EXPECT_EQ(host.messages, std::vector<std::string>{messages::generalError});
  EXPECT_EQ(directory.fileNames(), std::vector<std::string>{"data.dat"});
}

TEST_F(MissingDataRun, TheReportNeverReplacesTheDataFile) {
  const std::string data = dataWithMissing(4, 3, {{2, 2}});
  settings.missingData = codeMinusOne();
  options.missingReportPath = settings.dataFilePath;
  EXPECT_EQ(run(data), RunOutcome::generalError);
  EXPECT_NE(host.failureWhere.find("it is the data file"), std::string::npos) << host.failureWhere;
  EXPECT_EQ(readFile(settings.dataFilePath), data);
  EXPECT_EQ(directory.fileNames(), std::vector<std::string>{"data.dat"});
}

TEST_F(MissingDataRun, UndefinedHuffDistanceIsSaidAndWritten100) {
  host.inputs.distanceMeasure = DistanceMeasure::huff;
  settings.missingData = MissingDataChoice{-1, 100, 100};
  // Fingerprints 2 and 3 are scored in both only on markers 2 and 3, absent in both.
  ASSERT_EQ(run("3 4\n1 0\n1 1 1 0 1\n1 -1 0 0 1\n1 1 0 0 -1\n"), RunOutcome::completed) << host.failureWhere;
  EXPECT_EQ(readFile(directory.file("d.dis")),
            crlfLines({"1  2   3 ", " 0 ", "33.33333   0 ", "33.33333  100   0 "}));
  ASSERT_EQ(host.messages.size(), 3u);
  EXPECT_EQ(host.messages[0], messages::undefinedDistance(2, 3));
}

}  // namespace
}  // namespace velmora
