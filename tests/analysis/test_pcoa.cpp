// SPDX-License-Identifier: GPL-3.0-or-later
// The PCoA beyond R's figures: the sign of each axis, results that do not
// depend on the thread count, fingerprints without individuals, and fewer
// axes than asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/pcoa/pcoa.h"
#include "analysis/pcoa/pcoa_report.h"
#include "support/amova_test_support.h"
#include "analyses_expected.h"

namespace velmora::amova {
namespace {

// Runs principalCoordinates on a stored data set and on small distance tables written out by hand,
// then checks the axes, eigenvalues, trace and printed text. Two helpers shape each run: this one
// sets the thread count, and onPath sets the number of axes and picks the dense or the iterative
// solver through denseLimit. Several tests send one input through both solvers and expect the same
// rules to hold. Comparing coordinates between runs works only because the sign of an axis is
// fixed by a rule, which the first test checks.
AnalysisControl control(int threads) {
  AnalysisControl c;
  c.threadCount = threads;
  return c;
}

// The solver is chosen through denseLimit alone: 0 leads to the iterative one, 500 to the dense
// one for the inputs used here.
PcoaSettings onPath(bool iterative, int axes = 10) {
  PcoaSettings settings;
  settings.axes = axes;
  settings.denseLimit = iterative ? 0 : 500;
  return settings;
}

// An eigenvector and its negative are equally valid, so without a rule the plot could be mirrored
// from one solver or run to the next.
TEST(Pcoa, EveryAxisPointsToItsLargestCoordinate) {
  const AmovaInput input = testing::loadSet("larger");
  for (bool iterative : {false, true}) {
    SCOPED_TRACE(iterative ? "iterative" : "dense");
    const PcoaResult result = principalCoordinates(input, control(4), onPath(iterative));
    ASSERT_EQ(result.axisCount(), 10u);
    for (std::size_t k = 0; k < result.axisCount(); ++k) {
      double largest = 0.0;
      for (std::size_t f = 0; f < result.fingerprints.size(); ++f) {
        // Compares by size but keeps the sign. An axis of zeros would leave 0.0 here and fail the
        // check below.
        if (std::fabs(result.coordinate(f, k)) > std::fabs(largest)) largest = result.coordinate(f, k);
      }
      EXPECT_GT(largest, 0.0) << "axis " << k + 1;
    }
  }
}

TEST(Pcoa, SameFiguresWhateverTheThreadCount) {
  const AmovaInput input = testing::loadSet("larger");
  // The comparison is of the CSV text, so a difference in any printed digit between thread counts
  // shows.
  const std::string one = formatPcoaCsv(principalCoordinates(input, control(1), onPath(true)));
  for (int threads : {2, 16}) {
    EXPECT_EQ(formatPcoaCsv(principalCoordinates(input, control(threads), onPath(true))), one) << threads;
  }
}

TEST(Pcoa, FingerprintsWithoutIndividualsTakeNoPart) {
  // Fingerprint 2 (0-based) is in the distance file but carried by no one.
  const std::vector<std::vector<double>> distances = {
      {0, 4, 9, 5, 7}, {4, 0, 6, 3, 8}, {9, 6, 0, 2, 5}, {5, 3, 2, 0, 6}, {7, 8, 5, 6, 0}};
  // One region with two populations, each listing its individuals per fingerprint. Place 2 is zero
  // in both, and the 7 individuals are spread over the other four.
  const AmovaDesign withGap = testing::designOf(5, {{{2, 1, 0, 0, 0}, {0, 0, 0, 3, 1}}});
  // Drops row and column 2, which gives the table that the gapped input should be equivalent to.
  std::vector<std::vector<double>> reduced;
  for (int a : {0, 1, 3, 4}) {
    std::vector<double> row;
    for (int b : {0, 1, 3, 4}) row.push_back(distances[a][b]);
    reduced.push_back(row);
  }
  const AmovaDesign withoutGap = testing::designOf(4, {{{2, 1, 0, 0}, {0, 0, 3, 1}}});
  const AmovaInput gap{testing::triangleOf(distances), withGap};
  const AmovaInput whole{testing::triangleOf(reduced), withoutGap};
  const PcoaResult expected = principalCoordinates(whole, control(2), onPath(false));
  ASSERT_EQ(expected.axisCount(), 3u);
  for (bool iterative : {false, true}) {
    SCOPED_TRACE(iterative ? "iterative" : "dense");
    const PcoaResult result = principalCoordinates(gap, control(2), onPath(iterative, 3));
    ASSERT_EQ(result.fingerprints.size(), 4u);
    // Fingerprints keep their 1-based number in the distance file: the third one taking part is
    // number 4, not 3.
    EXPECT_EQ(result.fingerprints[2].number, 4);
    EXPECT_EQ(result.fingerprints[2].populations, std::vector<int32_t>{2});
    EXPECT_EQ(result.fingerprints[1].populations, std::vector<int32_t>{1});
    EXPECT_DOUBLE_EQ(result.fingerprints[2].weight, 3.0 / 7.0);
    EXPECT_NEAR(result.trace, expected.trace, 1e-12 * expected.trace);
    ASSERT_EQ(result.axisCount(), expected.axisCount());
    for (std::size_t k = 0; k < result.axisCount(); ++k) {
      // The tolerance is relative to the largest eigenvalue, since rounding errors scale with it
      // and not with the small ones.
      EXPECT_NEAR(result.eigenvalues[k], expected.eigenvalues[k], 1e-9 * expected.eigenvalues[0]);
      for (std::size_t f = 0; f < 4; ++f) EXPECT_NEAR(result.coordinate(f, k), expected.coordinate(f, k), 1e-8);
    }
  }
}

TEST(Pcoa, FewerAxesThanAskedFor) {
  // Three points on a line: one axis; all in one place: none.
  const AmovaDesign design = testing::designOf(3, {{{1, 1, 1}}});
  // The entries are squared distances: points at -1, 0 and 1 lie 1, 1 and 4 apart.
  const AmovaInput line{testing::triangleOf({{0, 1, 4}, {1, 0, 1}, {4, 1, 0}}), design};
  const PcoaResult result = principalCoordinates(line, control(1));
  EXPECT_EQ(result.axisCount(), 1u);
  EXPECT_NEAR(result.percent(0), 100.0, 1e-9);
  const std::string report = formatPcoaReport(result, "line.dis");
  EXPECT_NE(report.find("Note: 1 of the 10 axes asked for"), std::string::npos) << report;
  // The middle point sits at 0, the outer ones at -1 and 1.
  EXPECT_NEAR(result.coordinate(1, 0), 0.0, 1e-12);
  // The two outer coordinates are equally large, so the sign rule doesn't settle which end is
  // positive.
  EXPECT_NEAR(std::fabs(result.coordinate(0, 0)), 1.0, 1e-12);

  const AmovaInput point{testing::triangleOf({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), design};
  const PcoaResult none = principalCoordinates(point, control(1));
  EXPECT_EQ(none.axisCount(), 0u);
  EXPECT_EQ(none.trace, 0.0);
  // Without axes the CSV keeps both head lines and the weights, 1/3 for each fingerprint.
  EXPECT_EQ(formatPcoaCsv(none),
            "axis,eigenvalue,percent\n\nfingerprint,weight\n1,0.3333333333333333\n"
            "2,0.3333333333333333\n3,0.3333333333333333\n");
}

}  // namespace
}  // namespace velmora::amova
