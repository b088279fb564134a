// SPDX-License-Identifier: GPL-3.0-or-later
// The distances of marker rows for the dendrograms: every measure against R
// (dist binary, vegan's binary Bray-Curtis, the formulas), with pairwise
// deletion, the pairs without a present or a scored marker, and the
// resampled rows of a bootstrap replicate.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/trees/marker_distances.h"
#include "tree_test_support.h"

namespace velmora::trees {
namespace {

using testing::expectedLines;
using testing::readTreeDataSet;

struct SetCase {
  const char* set;
  const char* file;
  bool missingCode;
};

TEST(TreeDistances, EveryMeasureEqualsR) {
  for (const SetCase& set : {SetCase{"structured", "structured.dat", false}, SetCase{"missing", "missing.dat", true}}) {
    const jobs::PreparedDataSet prepared = readTreeDataSet(set.file, set.missingCode);
    for (const TreeMeasureInfo& info : treeMeasures) {
      SCOPED_TRACE(std::string(set.set) + " " + info.commandLineName);
      const MarkerDistances distances =
          computeMarkerDistances(prepared.dataSet.states, info.measure, AnalysisControl{3, {}, {}});
      const auto expected = expectedLines("distance", set.set);
      int32_t compared = 0;
      for (const auto& line : expected) {
        if (line[0] != info.commandLineName) continue;
        const int32_t i = std::stoi(line[1]) - 1, j = std::stoi(line[2]) - 1;
        const double value = std::stod(line[3]);
        EXPECT_NEAR(distances.matrix.at(i, j), value, 1e-12 * std::max(1.0, std::fabs(value))) << i << "," << j;
        ++compared;
      }
      EXPECT_EQ(compared, prepared.dataSet.individualCount * (prepared.dataSet.individualCount - 1) / 2);
    }
  }
}

TEST(TreeDistances, PairsWithoutAPresentMarkerAreCountedAndAtZero) {
  const jobs::PreparedDataSet prepared = readTreeDataSet("missing.dat", true);
  for (TreeMeasure measure : {TreeMeasure::jaccard, TreeMeasure::dice, TreeMeasure::huff}) {
    const MarkerDistances distances = computeMarkerDistances(prepared.dataSet.states, measure, AnalysisControl{});
    EXPECT_EQ(distances.pairsWithoutPresentMarker, 1);
    EXPECT_EQ(distances.matrix.at(11, 10), 0.0);
    EXPECT_FALSE(distances.firstPairWithoutScoredMarker);
  }
}

// Two rows of three markers that share no scored marker, and a third scored throughout.
MarkerRows rowsWithoutCommonMarker() {
  MarkerRows rows = MarkerRows::forMarkers(3);
  rows.rowCount = 3;
  rows.bits = {0b001, 0b100, 0b101};
  rows.scored = {0b011, 0b100, 0b111};
  return rows;
}

TEST(TreeDistances, APairWithoutAScoredMarkerInCommonIsFound) {
  const MarkerDistances distances =
      computeMarkerDistances(rowsWithoutCommonMarker(), TreeMeasure::jaccard, AnalysisControl{});
  ASSERT_TRUE(distances.firstPairWithoutScoredMarker);
  EXPECT_EQ(*distances.firstPairWithoutScoredMarker, std::make_pair(0, 1));
}

TEST(TreeDistances, AReplicatePairWithoutAScoredMarkerTakesTheWholeDataDistance) {
  // Leaves 0 and 1 share marker 1 (absent in 0, present in 1): Jaccard 1.
  MarkerRows whole = MarkerRows::forMarkers(3);
  whole.rowCount = 3;
  whole.bits = {0b001, 0b010, 0b101};
  whole.scored = {0b011, 0b110, 0b111};
  // Marker 0, then marker 2 twice: leaves 0 and 1 now share no scored marker.
  const MarkerRows sample = resampleMarkers(whole, {0, 2, 2});
  EXPECT_EQ(sample.markerCount, 3);
  EXPECT_TRUE(sample.isPresent(3, 1));
  EXPECT_FALSE(sample.isScored(1, 1));
  DistanceMatrix matrix(3);
  fillReplicateDistances(sample, whole, TreeMeasure::jaccard, matrix);
  EXPECT_EQ(matrix.at(1, 0), 1.0);
  EXPECT_EQ(matrix.at(2, 0), 0.0);  // marker 0 present in both
  EXPECT_EQ(matrix.at(2, 1), 1.0);  // marker 2 twice, present in leaf 2 only
}

TEST(TreeDistances, TheThreadCountChangesNothing) {
  const jobs::PreparedDataSet prepared = readTreeDataSet("structured.dat");
  const MarkerDistances one = computeMarkerDistances(prepared.dataSet.states, TreeMeasure::dice, AnalysisControl{1, {}, {}});
  const MarkerDistances many = computeMarkerDistances(prepared.dataSet.states, TreeMeasure::dice, AnalysisControl{16, {}, {}});
  for (std::size_t k = 0; k < one.matrix.valueCount(); ++k) ASSERT_EQ(one.matrix.row(0)[k], many.matrix.row(0)[k]);
}

}  // namespace
}  // namespace velmora::trees
