// SPDX-License-Identifier: GPL-3.0-or-later
// The pair values of a Mantel test: the order of the pairs, the matrix files
// (as R writes them, triangles, faults) and their matching to the items,
// and the average ranks of Spearman's r.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/mantel/matrix_file.h"
#include "analysis/mantel/pair_matrix.h"
#include "analysis/mantel/ranks.h"
#include "base/file_error.h"
#include "mantel_test_support.h"

namespace velmora::mantel {
namespace {

using testing::ItemNames;
using testing::populations;

// Pairs are numbered row by row through the upper triangle: for 3 items (0,1), (0,2), (1,2) are 0,
// 1, 2. The running index of the loops is the reference for both directions of the mapping, and
// the order of the two items must not matter to indexOf.
TEST(PairMatrix, PairsInTheOrderOfTheTables) {
  for (const std::size_t n : {2u, 3u, 7u, 100u}) {
    SCOPED_TRACE(n);
    const PairMatrix pairs(n);
    ASSERT_EQ(pairs.pairCount(), n * (n - 1) / 2);
    std::size_t index = 0;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j, ++index) {
        ASSERT_EQ(pairs.indexOf(i, j), index);
        ASSERT_EQ(pairs.indexOf(j, i), index);
        ASSERT_EQ(pairs.pairAt(index), std::make_pair(i, j));
      }
    }
  }
  // 32767 * 32766 / 2. The count is asked of the class without building a matrix, whose doubles
  // would take over 4 GB.
  EXPECT_EQ(PairMatrix::pairCountOf(32767), 536821761u);
}

TEST(PairMatrix, TakesItsValuesWholeOnlyWhenThereIsOneForEveryPair) {
  struct Case {
    std::size_t items;
    std::size_t values;
    bool taken;
  };
  // n items need exactly n * (n - 1) / 2 values: 4 items take 6, and both 5 and 7 are refused.
  // With 0 or 1 item there are no pairs, so the empty list is the one accepted.
  const Case cases[] = {{0, 0, true}, {1, 0, true}, {2, 1, true}, {4, 6, true},  {5, 10, true},
                        {4, 5, false}, {4, 7, false}, {1, 1, false}, {0, 1, false}, {3, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.items) + " items, " + std::to_string(c.values) + " values");
    std::vector<double> values(c.values);
    // The values are distinct and none is 0, so a shifted, swapped or default-filled entry cannot
    // pass for the right one.
    for (std::size_t k = 0; k < c.values; ++k) values[k] = 0.5 + static_cast<double>(k);
    // Taken before the move, because afterwards the vector no longer tells where its buffer was.
    // Finding the same address inside the matrix shows that the buffer changed hands.
    const double* storage = values.data();
    if (!c.taken) {
      EXPECT_THROW(PairMatrix(c.items, std::move(values)), std::invalid_argument);
      continue;
    }
    const PairMatrix pairs(c.items, std::move(values));
    EXPECT_EQ(pairs.itemCount(), c.items);
    ASSERT_EQ(pairs.pairCount(), c.values);
    if (c.values > 0) {
      EXPECT_EQ(pairs.values().data(), storage);  // moved, not copied
    }
    // The values are the pairs' in the order of the tables.
    for (std::size_t index = 0; index < c.values; ++index) {
      const auto [i, j] = pairs.pairAt(index);
      EXPECT_EQ(pairs.at(i, j), 0.5 + static_cast<double>(index));
    }
  }
}

TEST(MatrixFile, AsRWritesItAndAsSpreadsheetsDo) {
  // write.csv(as.matrix(d)): quoted labels, a quoted empty corner.
  const MatrixFile r = parseMatrixFile(
      "\"\",\"1\",\"2\",\"3\"\n\"1\",0,0.12,0.3\n\"2\",0.12,0,0.25\n\"3\",0.3,0.25,0\n", "m.csv");
  EXPECT_EQ(r.labels, (std::vector<std::string>{"1", "2", "3"}));
  // The parser returns the full square, row by row, with both halves filled in.
  EXPECT_EQ(r.values, (std::vector<double>{0, 0.12, 0.3, 0.12, 0, 0.25, 0.3, 0.25, 0}));
  // Semicolons, a lower triangle with an empty upper half, a diagonal of NA, symmetry within 1e-9.
  const MatrixFile triangle =
      parseMatrixFile("pop;A;B;C\r\nA;NA\r\nB;1.5;-\r\nC;2;2.5000000001;x\r\n", "m.csv");
  // The diagonal comes out as 0 whatever its cells hold, here NA, a dash and a letter. Rows may
  // stop at the diagonal; the value for A and B is then taken from row B and stands in both
  // halves.
  EXPECT_EQ(triangle.values, (std::vector<double>{0, 1.5, 2, 1.5, 0, 2.5000000001, 2, 2.5000000001, 0}));
  // The halves differ by 5e-7, far more than 1e-9 in absolute terms but 5e-10 of the value, so the
  // tolerance has to scale with the values. Each half keeps its own number as read; they are not
  // averaged.
  const MatrixFile nearly = parseMatrixFile(",a,b\na,0,1000\nb,1000.0000005,0\n", "m.csv");
  EXPECT_EQ(nearly.values[1], 1000.0);
  EXPECT_EQ(nearly.values[2], 1000.0000005);
}

// Rows and columns are counted from 1 with the label row and label column included, as a
// spreadsheet shows them: the value of the first two items is at row 2, column 3. Faults of the
// file as a whole, being empty or ending early, name no row. The texts are compared whole, so a
// change of wording has to be made here too.
TEST(MatrixFile, FaultsNameTheirRowAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"empty", "\n\n", "m.csv: the file is empty; it needs a row of labels and a row per item"},
      {"no items", "corner\n", "m.csv: row 1: the first row names no items; it must list the items after a corner cell"},
      {"a label twice", ",1,2,1\n", "m.csv: row 1, column 4: the label \"1\" stands twice"},
      {"an empty label", ",1,,3\n", "m.csv: row 1, column 3: the label is empty; the first row names every item of the matrix"},
      {"rows in another order", ",1,2\n2,0,1\n1,1,0\n",
       "m.csv: row 2, column 1: the row is labelled \"2\" where \"1\" stands in column 2; the rows must list the items "
       "in the order of the first row"},
      {"too many rows", ",1,2\n1,0,1\n2,1,0\n3,1,1\n",
       "m.csv: row 4: the matrix has more rows than the 2 items of its first row"},
      {"too few rows", ",1,2,3\n1,0,1,2\n2,1,0,3\n", "m.csv: the matrix ends after 2 rows; its first row names 3 items"},
      {"a row too wide", ",1,2\n1,0,1,7\n2,1,0\n", "m.csv: row 2, column 4: the row holds more values than the 2 items"},
      {"NA", ",1,2\n1,0,NA\n2,NA,0\n", "m.csv: row 2, column 3: the value is missing (NA); every pair needs one"},
      {"a decimal comma", "x;1;2\n1;0;0,5\n2;0,5;0\n",
       "m.csv: row 2, column 3: the value \"0,5\" is not a number (decimals take a point: 0.25)"},
      {"a pair in neither half", ",1,2,3\n1,0,1,\n2,1,0,2\n3,,2,0\n",
       "m.csv: row 4, column 2: there is no value for \"3\" and \"1\" here nor at row 2, column 4"},
      {"not symmetric", ",1,2,3\n1,0,1,2\n2,1,0,3\n3,2,3.001,0\n",
       "m.csv: row 4, column 3: the matrix is not symmetric: 3.001 here, 3 at row 3, column 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parseMatrixFile(c.text, "m.csv");
      ADD_FAILURE() << "accepted";
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(MatrixFile, PairsOfTheItemsByNumberOrName) {
  // Each value spells its pair, 43 being populations 4 and 3, so the expected lists can be read
  // off directly. Items 1, 3 and 4 give the pairs 1-3, 1-4 and 3-4, hence 31, 41, 43, while
  // population 2 is passed over.
  const MatrixFile numbered = parseMatrixFile(",4,1,3,2\n4,0,41,43,42\n1,41,0,31,21\n3,43,31,0,32\n2,42,21,32,0\n", "m.csv");
  std::vector<std::string> notes;
  // The items' own order, whatever the file's; rows for others ignored with a note.
  PairMatrix pairs = pairsOf(numbered, populations({1, 3, 4}), notes);
  EXPECT_EQ(pairs.values(), (std::vector<double>{31, 41, 43}));
  EXPECT_EQ(notes, (std::vector<std::string>{"Note: m.csv: 1 population that takes no part in the test is ignored."}));

  const MatrixFile named = parseMatrixFile(",Ridge,North,Lake\nRidge,0,1,2\nNorth,1,0,3\nLake,2,3,0\n", "m.csv");
  // Emptied so that the check for no notes below sees this call alone and not the note of the one
  // before.
  notes.clear();
  pairs = pairsOf(named, populations({1, 2, 3}, {{1, "North"}, {2, "Lake"}, {3, "Ridge"}}, ItemNames::none), notes);
  // The names lead to the numbers: population 1 is North, 2 Lake and 3 Ridge. Pair 1-2 is
  // therefore North and Lake with 3, pair 1-3 North and Ridge with 1, and pair 2-3 Lake and Ridge
  // with 2.
  EXPECT_EQ(pairs.values(), (std::vector<double>{3, 1, 2}));
  EXPECT_TRUE(notes.empty());

  MantelItems individuals = populations({1, 3});
  // The level decides how labels are read: a matrix of individuals is matched by record number, so
  // names that could serve for populations are refused here.
  individuals.level = Level::individual;
  struct Case {
    const char* name;
    // A reference, so the parsed matrices above must outlive the cases; the items are held by
    // value because they are built in place.
    const MatrixFile& file;
    MantelItems items;
    std::string message;
  } cases[] = {
      {"a population without a row", numbered, populations({1, 5}),
       "m.csv: there is no row and column for population 5; every population of the test needs one"},
      {"names without a labels file", named, populations({1, 2}),
       "m.csv: row 1: the labels name populations, and no labels file names the populations; give it with "
       "--labels, or label the matrix with the populations' numbers"},
      {"individuals by name", named, individuals,
       "m.csv: row 1: the labels of a matrix of individuals are their record numbers, and some are not numbers"},
      {"one name for two populations", named, populations({1, 2}, {{1, "Ridge"}, {2, "Ridge"}}, ItemNames::none),
       "m.csv: row 1, column 2: the labels file gives the name \"Ridge\" to populations 1 and 2; label the matrix "
       "with the populations' numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      pairsOf(c.file, c.items, notes);
      ADD_FAILURE() << "accepted";
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// Tied values share the mean of the ranks they cover, which may end in a half; doubling makes it
// whole. In 5, 1, 5, 2, 2, 2 the twos cover ranks 2 to 4, mean 3, doubled 6, and the fives cover 5
// and 6, mean 5.5, doubled 11.
TEST(Ranks, TiesTakeTheirMeanRankDoubled) {
  struct Case {
    const char* name;
    std::vector<double> values;
    std::vector<double> doubled;  // 2 x R's rank(values)
  } cases[] = {
      {"no ties", {3.5, -1, 10, 2}, {6, 2, 8, 4}},
      {"a pair and a triple", {5, 1, 5, 2, 2, 2}, {11, 2, 11, 6, 6, 6}},
      {"all equal", {7, 7, 7}, {4, 4, 4}},
      {"one value", {0.25}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(doubledRanks(c.values, AnalysisControl{}), c.doubled);
  }
  // Many values, over several tasks: the rank of k among 0..n-1 in reverse is n - k.
  std::vector<double> values(200000);
  // Dividing by 8 is exact in binary, so the values stay distinct and no accidental ties arise.
  // They fall as k grows: the first is the largest and must get 2 * 200000.
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = static_cast<double>(values.size() - k) / 8.0;
  AnalysisControl control;
  control.threadCount = 4;
  const std::vector<double> ranks = doubledRanks(values, control);
  // The stride samples 21 positions spread over the whole list, enough to meet different parts of
  // the work without 200000 separate checks.
  for (std::size_t k = 0; k < values.size(); k += 9973) EXPECT_EQ(ranks[k], 2.0 * static_cast<double>(values.size() - k));
}

}  // namespace
}  // namespace velmora::mantel
