// SPDX-License-Identifier: GPL-3.0-or-later
// Bootstrap support: against ape::boot.phylo (1000 replicates, jumbled) on a
// structured data set, the same counts on any number of threads, the
// rounding half up, and the nodes that carry none.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "analysis/trees/bootstrap_support.h"
#include "analysis/trees/marker_distances.h"
#include "analysis/trees/neighbour_joining.h"
#include "analysis/trees/tree_splits.h"
#include "analysis/trees/upgma.h"
#include "tree_test_support.h"

namespace velmora::trees {
namespace {

using testing::expectedLines;
using testing::readTreeDataSet;

// The structured data set's tree by `method` and the replicates' distances of its markers.
struct BootstrapFixture {
  jobs::PreparedDataSet prepared = readTreeDataSet("structured.dat");
  // This refers into prepared, so prepared has to stay declared before it. A copied fixture would
  // still refer to the rows of the one it was copied from.
  const MarkerRows& rows = prepared.dataSet.states;

  Tree tree(TreeMethod method) const {
    DistanceMatrix matrix = computeMarkerDistances(rows, TreeMeasure::jaccard, AnalysisControl{}).matrix;
    return method == TreeMethod::upgma ? buildUpgmaTree(matrix, {}, nullptr)
                                       : buildNeighbourJoiningTree(matrix, {}, nullptr);
  }

  // The function returned captures this, so the fixture must outlive the count that calls it. Each
  // call builds one replicate's distances in matrix from the random stream it is given.
  ReplicateDistances replicates() const {
    return [this](amova::RandomStream& stream, DistanceMatrix& matrix) {
      std::vector<int32_t> columns(static_cast<std::size_t>(rows.markerCount));
      // Columns are drawn with replacement: a marker may come up several times or not at all,
      // while the number of columns stays markerCount.
      for (int32_t& column : columns) column = static_cast<int32_t>(stream.below(static_cast<uint32_t>(rows.markerCount)));
      fillReplicateDistances(resampleMarkers(rows, columns), rows, TreeMeasure::jaccard, matrix);
    };
  }
};

// Returns the nodes of `tree` by their clade or split text.
std::map<std::string, int32_t> nodesByLeafSet(const Tree& tree, bool unrooted) {
  std::map<std::string, int32_t> nodes;
  // Leaves hold the indices below leafCount, so this visits inner nodes alone.
  for (int32_t node = tree.leafCount; node < static_cast<int32_t>(tree.nodes.size()); ++node) {
    if (node == tree.root) continue;
    std::string text(static_cast<std::size_t>(tree.leafCount), '0');
    for (int32_t leaf : leavesBelow(tree, node)) text[static_cast<std::size_t>(leaf)] = '1';
    // A split has two sides and no preferred one, so the side without leaf 0 is written: of four
    // leaves, 1100 becomes 0011.
    if (unrooted && text[0] == '1') {
      for (char& c : text) c = c == '1' ? '0' : '1';
    }
    // The two children of a root with two inner children give the same split; emplace keeps the
    // node with the lower index.
    nodes.emplace(text, node);
  }
  return nodes;
}

TEST(TreeSupport, SupportAgreesWithBootPhyloWithinSamplingError) {
  const BootstrapFixture fixture;
  for (const auto& [method, name] : {std::pair{TreeMethod::upgma, "upgma"}, std::pair{TreeMethod::neighbourJoining, "nj"}}) {
    SCOPED_TRACE(name);
    const Tree tree = fixture.tree(method);
    const std::vector<int64_t> counts =
        countBootstrapSupport(tree, method, 1000, 1, fixture.replicates(), AnalysisControl{4, {}, {}});
    const std::map<std::string, int32_t> nodes = nodesByLeafSet(tree, method == TreeMethod::neighbourJoining);
    int32_t compared = 0;
    double largestGap = 0;
    for (const auto& line : expectedLines("support", "structured")) {
      if (line[0] != name) continue;
      const auto node = nodes.find(line[1]);
      ASSERT_NE(node, nodes.end()) << line[1];
      // Counts of 1000 replicates become percentages: 873 is 87.3. The tolerance of 7 points below
      // is about three standard errors of 2.3.
      const double ours = counts[static_cast<std::size_t>(node->second)] / 10.0;
      const double theirs = std::stod(line[2]) / 10.0;
      // Two estimates of 1000 replicates each: a standard error of at most 2.3 points.
      EXPECT_NEAR(ours, theirs, 7.0) << line[1];
      largestGap = std::max(largestGap, std::fabs(ours - theirs));
      ++compared;
    }
    // Without this count, an expected file that cannot be opened would pass, since the loop would
    // compare nothing. The numbers fit a resolved tree of 30 leaves: 28 clades below the root, 27
    // inner branches without a root.
    EXPECT_EQ(compared, method == TreeMethod::upgma ? 28 : 27);
    RecordProperty(std::string(name) + "_largest_gap", std::to_string(largestGap));
  }
}

TEST(TreeSupport, TheCountsDoNotDependOnTheThreadCount) {
  const BootstrapFixture fixture;
  for (TreeMethod method : {TreeMethod::upgma, TreeMethod::neighbourJoining}) {
    const Tree tree = fixture.tree(method);
    const std::vector<int64_t> one = countBootstrapSupport(tree, method, 100, 42, fixture.replicates(), AnalysisControl{1, {}, {}});
    EXPECT_EQ(countBootstrapSupport(tree, method, 100, 42, fixture.replicates(), AnalysisControl{2, {}, {}}), one);
    EXPECT_EQ(countBootstrapSupport(tree, method, 100, 42, fixture.replicates(), AnalysisControl{16, {}, {}}), one);
    // Another seed must change the counts, or the equalities above would also hold for a count
    // that ignores its random numbers.
    EXPECT_NE(countBootstrapSupport(tree, method, 100, 43, fixture.replicates(), AnalysisControl{16, {}, {}}), one);
  }
}

TEST(TreeSupport, PercentIsRoundedHalfUp) {
  struct Case {
    int64_t count, replicates;
    int32_t percent;
  };
  // The halves tell the rule apart from rounding to even: 5 of 8 is 62.5 and gives 63. Just below
  // a half goes down: 1 of 201 is 0.498 and gives 0.
  for (const Case& c : {Case{0, 10, 0}, Case{1, 200, 1}, Case{1, 201, 0}, Case{3, 8, 38}, Case{5, 8, 63}, Case{999, 1000, 100},
                        Case{995, 1000, 100}, Case{994, 1000, 99}, Case{7, 7, 100}}) {
    SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.replicates));
    EXPECT_EQ(supportPercent(c.count, c.replicates), c.percent);
  }
}

TEST(TreeSupport, TheRootAndBranchesOfLengthZeroCarryNone) {
  // ((0,1):0,(2,3):1) below a root, leaf branches of length 1.
  Tree tree;
  tree.leafCount = 4;
  tree.nodes.resize(7);
  tree.root = 6;
  tree.nodes[4].children = {0, 1};
  tree.nodes[5].children = {2, 3};
  tree.nodes[6].children = {4, 5};
  for (int32_t leaf = 0; leaf < 4; ++leaf) {
    tree.nodes[static_cast<std::size_t>(leaf)].parent = leaf < 2 ? 4 : 5;
    tree.nodes[static_cast<std::size_t>(leaf)].branchLength = 1;
  }
  tree.nodes[4].parent = tree.nodes[5].parent = 6;
  tree.nodes[5].branchLength = 1;
  orderChildren(tree);
  // Counts are indexed by node. Node 4 has 3 of 4 and the root 4 of 4, yet both stay at -1; node 5
  // has 2 of 4, hence 50.
  assignSupport(tree, {0, 0, 0, 0, 3, 2, 4}, 4);
  EXPECT_EQ(tree.nodes[4].support, -1);
  EXPECT_EQ(tree.nodes[5].support, 50);
  EXPECT_EQ(tree.nodes[6].support, -1);
  EXPECT_EQ(tree.nodes[0].support, -1);
}

TEST(TreeSupport, ASplitIsFoundWhereverTheTreeIsRooted) {
  const BootstrapFixture fixture;
  Tree unrooted = fixture.tree(TreeMethod::neighbourJoining);
  Tree rooted = unrooted;
  rootOnLeafBranch(rooted, 17);
  const TreeSplits splits(unrooted, true);
  EXPECT_EQ(TreeSplits(rooted, true).nodesFoundIn(splits).size() + 1, splits.size() + 1);
  // The lookup is made in both directions, so that a split lost by rerooting shows whichever tree
  // is searched.
  EXPECT_EQ(splits.nodesFoundIn(TreeSplits(rooted, true)).size(), splits.size());
}

}  // namespace
}  // namespace velmora::trees
