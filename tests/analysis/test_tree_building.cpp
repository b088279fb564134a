// SPDX-License-Identifier: GPL-3.0-or-later
// UPGMA and neighbour joining: the trees of phangorn::upgma and ape::nj on
// the same distances (clades or splits, patristic distances, cophenetic
// correlation), the pruned search against the exhaustive one where ties
// abound, the tie order, heights and branch lengths, and rooting on an
// outgroup's branch.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "analysis/trees/bootstrap_support.h"
#include "analysis/trees/cophenetic.h"
#include "analysis/trees/marker_distances.h"
#include "analysis/trees/neighbour_joining.h"
#include "analysis/trees/upgma.h"
#include "tree_test_support.h"

namespace velmora::trees {
namespace {

using testing::expectedLines;
using testing::leafSetTexts;
using testing::readTreeDataSet;

// Builds UPGMA and neighbour joining trees from small distance matrices and checks them against
// reference lines from R, an exhaustive search or values worked out by hand. Tests that need the
// distances afterwards hand the builder a clone and keep the original to compare with. Trees are
// compared by their leaf sets and by the path lengths between leaves, which do not depend on how
// the inner nodes are numbered. Where a test does index nodes, it relies on leaves 0 to n - 1
// coming first and the joined nodes following in the order of joining.
DistanceMatrix structuredJaccard() {
  return computeMarkerDistances(readTreeDataSet("structured.dat").dataSet.states, TreeMeasure::jaccard,
                                AnalysisControl{})
      .matrix;
}

// Takes the matrix by value, so a caller that still needs its distances passes a clone. The search
// setting reaches neighbour joining only; UPGMA ignores it.
Tree build(TreeMethod method, DistanceMatrix matrix, const std::vector<int32_t>& tieOrder = {},
           JoinSearch search = JoinSearch::pruned, const AnalysisControl* control = nullptr) {
  return method == TreeMethod::upgma ? buildUpgmaTree(matrix, tieOrder, control)
                                     : buildNeighbourJoiningTree(matrix, tieOrder, control, search);
}

// The returned function refers to the matrix, which must outlive it. It fills only the entries
// before the leaf: leaf 3 writes out[0] to out[2], and leaf 0 writes nothing.
DistanceRows rowsOf(const DistanceMatrix& matrix) {
  return [&matrix](int32_t leaf, double* out) {
    for (int32_t j = 0; j < leaf; ++j) out[j] = matrix.at(leaf, j);
  };
}

TEST(TreeBuilding, TreesEqualThoseOfR) {
  const DistanceMatrix distances = structuredJaccard();
  for (const auto& [method, name] : {std::pair{TreeMethod::upgma, "upgma"}, std::pair{TreeMethod::neighbourJoining, "nj"}}) {
    SCOPED_TRACE(name);
    const Tree tree = build(method, distances.clone());
    std::set<std::string> expectedSplits;
    for (const auto& line : expectedLines("split", "structured")) {
      if (line[0] == name) expectedSplits.insert(line[1]);
    }
    // Neighbour joining gives an unrooted tree, so its splits are compared; the rooted UPGMA tree
    // is compared by its clades.
    EXPECT_EQ(leafSetTexts(tree, method == TreeMethod::neighbourJoining), expectedSplits);
    const DistanceMatrix patristic = patristicDistances(tree);
    int32_t compared = 0;
    for (const auto& line : expectedLines("patristic", "structured")) {
      if (line[0] != name) continue;
      const double value = std::stod(line[3]);
      // The reference counts leaves from 1 and the matrix from 0. The tolerance is relative to the
      // expected value.
      EXPECT_NEAR(patristic.at(std::stoi(line[1]) - 1, std::stoi(line[2]) - 1), value, 1e-9 * std::fabs(value));
      ++compared;
    }
    // 30 leaves make 435 pairs. The count catches missing reference lines, which the loop alone
    // would not notice.
    EXPECT_EQ(compared, 30 * 29 / 2);
    const auto cophenetic = expectedLines("cophenetic", "structured");
    const auto expected = std::find_if(cophenetic.begin(), cophenetic.end(), [&](const auto& l) { return l[0] == name; });
    ASSERT_NE(expected, cophenetic.end());
    // The correlation is taken with the original distances, which are intact because the tree was
    // built from a clone.
    EXPECT_NEAR(copheneticCorrelation(tree, rowsOf(distances), AnalysisControl{4, {}, {}}), std::stod((*expected)[1]), 1e-9);
  }
}

// A matrix of `n` leaves with values drawn by `draw`.
template <class Draw>
DistanceMatrix drawnMatrix(int32_t n, Draw draw) {
  DistanceMatrix matrix(n);
  // The values lie in one block that starts at row 0, so a single index reaches them all. They are
  // drawn in storage order, which makes a seeded generator give the same matrix on each run.
  for (std::size_t k = 0; k < matrix.valueCount(); ++k) matrix.row(0)[k] = draw();
  return matrix;
}

// The thread count applies to the pruned search only; the exhaustive one is run without a control.
struct JoiningCase {
  const char* name;
  DistanceMatrix matrix;
  int threads;
};

TEST(TreeBuilding, PrunedJoiningGivesTheExhaustiveTree) {
  // One generator with a fixed seed feeds the cases in turn, so adding or moving a case changes
  // the data of those after it.
  std::mt19937_64 random(7);
  std::vector<JoiningCase> cases;
  cases.push_back({"structured Jaccard", structuredJaccard(), 1});
  // Six markers for sixty individuals: most distances are tied.
  MarkerRows few = MarkerRows::forMarkers(6);
  few.rowCount = 60;
  // The mask keeps the lowest six bits, one for each marker, so there are at most 64 different
  // rows.
  for (int32_t r = 0; r < 60; ++r) few.bits.push_back(random() & 0x3F);
  cases.push_back({"six markers", computeMarkerDistances(few, TreeMeasure::dice, AnalysisControl{}).matrix, 1});
  // Small whole numbers, no metric: ties and negative branch lengths.
  cases.push_back({"whole numbers", drawnMatrix(80, [&] { return static_cast<double>(random() % 4); }), 1});
  // Above the size from which each step's search is shared among threads.
  std::uniform_real_distribution<double> uniform(0.5, 1.0);
  cases.push_back({"1100 uniform", drawnMatrix(1100, [&] { return uniform(random); }), 4});
  for (const JoiningCase& joiningCase : cases) {
    const AnalysisControl control{joiningCase.threads, {}, {}};
    // Each build gets its own clone, since the same case is built once exhaustively and once for
    // each row limit.
    DistanceMatrix forExhaustive = joiningCase.matrix.clone();
    const Tree exhaustive = buildNeighbourJoiningTree(forExhaustive, {}, nullptr, JoinSearch::exhaustive);
    const DistanceMatrix expected = patristicDistances(exhaustive);
    // Whole sorted rows, and rows cut to their least keys (as above 11585 leaves).
    for (std::size_t rowLimit : {std::size_t{0}, std::size_t{1}, std::size_t{8}}) {
      SCOPED_TRACE(std::string(joiningCase.name) + ", rows of " + std::to_string(rowLimit));
      DistanceMatrix forPruned = joiningCase.matrix.clone();
      const Tree pruned = buildNeighbourJoiningTree(forPruned, {}, &control, JoinSearch::pruned, rowLimit);
      EXPECT_EQ(leafSetTexts(pruned, true), leafSetTexts(exhaustive, true));
      const DistanceMatrix found = patristicDistances(pruned);
      // Exact equality is meant: the pruned search has to make the same joins in the same order,
      // because another order could round the lengths differently even where the splits agree.
      for (std::size_t k = 0; k < found.valueCount(); ++k) ASSERT_EQ(found.row(0)[k], expected.row(0)[k]) << k;
    }
  }
}

TEST(TreeBuilding, TiesFallByTheTieOrder) {
  const int32_t n = 6;
  // With all distances equal, every pair ties for the first join and only the tie order can decide
  // it.
  const DistanceMatrix equal = drawnMatrix(n, [] { return 1.0; });
  std::vector<int32_t> reversed(n);
  // Gives 5, 4, 3, 2, 1, 0, so leaves 5 and 4 come first.
  for (int32_t k = 0; k < n; ++k) reversed[static_cast<std::size_t>(k)] = n - 1 - k;
  for (TreeMethod method : {TreeMethod::upgma, TreeMethod::neighbourJoining}) {
    SCOPED_TRACE(method == TreeMethod::upgma ? "upgma" : "nj");
    // The first join is the pair first in the tie order.
    const Tree inOrder = build(method, equal.clone());
    // Node n is the first one made after the n leaves, so its children are the first pair joined.
    EXPECT_EQ(inOrder.nodes[static_cast<std::size_t>(n)].children, (std::vector<int32_t>{0, 1}));
    const Tree turned = build(method, equal.clone(), reversed);
    // Leaves 5 and 4 are joined first, yet the children are listed with the smaller leaf in front.
    EXPECT_EQ(turned.nodes[static_cast<std::size_t>(n)].children, (std::vector<int32_t>{4, 5}));
  }
}

TEST(TreeBuilding, UpgmaHeightsAndBranches) {
  // Leaves 0 and 1 join at distance 2, which puts node 3 at height 1. Leaf 2 lies (6 + 6) / 2 = 6
  // from that pair, so node 4 is at height 3. A branch is the difference of two heights: 3 - 0 for
  // leaf 2 and 3 - 1 = 2 for node 3.
  DistanceMatrix matrix(3);
  matrix.at(1, 0) = 2;
  matrix.at(2, 0) = 6;
  matrix.at(2, 1) = 6;
  const Tree tree = buildUpgmaTree(matrix, {}, nullptr);
  ASSERT_EQ(tree.nodes.size(), 5u);
  EXPECT_TRUE(tree.rooted);
  EXPECT_EQ(tree.nodes[3].height, 1.0);
  EXPECT_EQ(tree.nodes[4].height, 3.0);
  EXPECT_EQ(tree.root, 4);
  EXPECT_EQ(tree.nodes[0].branchLength, 1.0);
  EXPECT_EQ(tree.nodes[2].branchLength, 3.0);
  EXPECT_EQ(tree.nodes[3].branchLength, 2.0);
  EXPECT_EQ(tree.nodes[4].children, (std::vector<int32_t>{3, 2}));  // by smallest leaf
}

// The distances of a tree with lengths: ((0:1,1:2):1,(2:1,3:3):2,(4:2,5:1):1)
// (an additive matrix, which neighbour joining gives back exactly).
DistanceMatrix additiveMatrix() {
  // The path from each leaf to the centre: leaf 3 has 3 + 2 = 5.
  const double toRoot[6] = {2, 3, 3, 5, 3, 2};
  const int group[6] = {0, 0, 1, 1, 2, 2};
  // Two leaves of one group meet below the centre, so their path skips the group's own branch:
  // leaves 2 and 3 are 1 + 3 = 4 apart.
  const double within[3] = {3, 4, 3};
  DistanceMatrix matrix(6);
  for (int i = 1; i < 6; ++i) {
    // Leaves of different groups meet at the centre, so their paths add up: leaves 3 and 0 are 5 +
    // 2 = 7 apart.
    for (int j = 0; j < i; ++j) matrix.at(i, j) = group[i] == group[j] ? within[group[i]] : toRoot[i] + toRoot[j];
  }
  return matrix;
}

TEST(TreeBuilding, JoiningGivesAnAdditiveTreeBackWithItsTrichotomy) {
  const DistanceMatrix distances = additiveMatrix();
  const Tree tree = build(TreeMethod::neighbourJoining, distances.clone());
  EXPECT_FALSE(tree.rooted);
  // An unrooted tree still has a root index; it points to the node where the last three branches
  // meet.
  EXPECT_EQ(tree.nodes[static_cast<std::size_t>(tree.root)].children.size(), 3u);
  const DistanceMatrix patristic = patristicDistances(tree);
  for (int i = 1; i < 6; ++i) {
    for (int j = 0; j < i; ++j) EXPECT_NEAR(patristic.at(i, j), distances.at(i, j), 1e-12) << i << "," << j;
  }
  EXPECT_NEAR(copheneticCorrelation(tree, rowsOf(distances), AnalysisControl{}), 1.0, 1e-12);
}

TEST(TreeBuilding, RootingOnAnOutgroupKeepsEveryPath) {
  const DistanceMatrix distances = additiveMatrix();
  for (int32_t outgroup : {0, 3, 5}) {
    SCOPED_TRACE(outgroup);
    Tree tree = build(TreeMethod::neighbourJoining, distances.clone());
    // Read before the rooting, to be compared with the length after it.
    const double outgroupLength = tree.nodes[static_cast<std::size_t>(outgroup)].branchLength;
    rootOnLeafBranch(tree, outgroup);
    EXPECT_TRUE(tree.rooted);
    const TreeNode& root = tree.nodes[static_cast<std::size_t>(tree.root)];
    ASSERT_EQ(root.children.size(), 2u);
    const int32_t rest = root.children[0] == outgroup ? root.children[1] : root.children[0];
    // The outgroup keeps its whole branch and the other child of the root gets length 0. The two
    // still add up to the old branch, so no path between leaves changes.
    EXPECT_EQ(tree.nodes[static_cast<std::size_t>(outgroup)].branchLength, outgroupLength);
    EXPECT_EQ(tree.nodes[static_cast<std::size_t>(rest)].branchLength, 0.0);
    // The text has one character per leaf, so this one stands for all leaves but leaf 0. That is
    // the set of the rest when leaf 0 is the outgroup, and it must not appear for the other two.
    EXPECT_EQ(leafSetTexts(tree, true).count(std::string("011111")), outgroup == 0 ? 1u : 0u);
    const DistanceMatrix patristic = patristicDistances(tree);
    for (int i = 1; i < 6; ++i) {
      for (int j = 0; j < i; ++j) EXPECT_NEAR(patristic.at(i, j), distances.at(i, j), 1e-12);
    }
    // Moving the root changes links in both directions, so each node except the root must be among
    // the children of the parent it names.
    for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
      if (static_cast<int32_t>(node) == tree.root) continue;
      const TreeNode& parent = tree.nodes[static_cast<std::size_t>(tree.nodes[node].parent)];
      EXPECT_NE(std::find(parent.children.begin(), parent.children.end(), static_cast<int32_t>(node)), parent.children.end());
    }
  }
}

TEST(TreeBuilding, NegativeLengthsAreZeroedOnRequest) {
  // The lambda owns its generator, hence mutable. Whole numbers from 0 to 4 need not fit any tree,
  // which is what brings out negative lengths.
  const DistanceMatrix whole = drawnMatrix(40, [random = std::mt19937_64(3)]() mutable {
    return static_cast<double>(random() % 5);
  });
  Tree tree = build(TreeMethod::neighbourJoining, whole.clone());
  const auto negative = std::count_if(tree.nodes.begin(), tree.nodes.end(), [](const TreeNode& node) { return node.branchLength < 0; });
  // Without a negative length the checks below would pass without testing anything.
  ASSERT_GT(negative, 0);
  // The return value must be the number of branches that were set to zero.
  EXPECT_EQ(zeroNegativeLengths(tree), negative);
  EXPECT_TRUE(std::none_of(tree.nodes.begin(), tree.nodes.end(), [](const TreeNode& node) { return node.branchLength < 0; }));
}

TEST(TreeBuilding, TooFewLeavesAreRefused) {
  // UPGMA needs two leaves for its single join; neighbour joining ends in a node with three
  // branches and so refuses two.
  DistanceMatrix one(1), two(2);
  two.at(1, 0) = 1;
  EXPECT_THROW(buildUpgmaTree(one, {}, nullptr), std::invalid_argument);
  EXPECT_NO_THROW(buildUpgmaTree(two, {}, nullptr));
  DistanceMatrix twoAgain(2);
  twoAgain.at(1, 0) = 1;
  EXPECT_THROW(buildNeighbourJoiningTree(twoAgain, {}, nullptr), std::invalid_argument);
}

TEST(TreeBuilding, CopheneticCorrelationIsUndefinedForEqualDistances) {
  const DistanceMatrix equal = drawnMatrix(5, [] { return 0.5; });
  const Tree tree = build(TreeMethod::upgma, equal.clone());
  // Equal distances have no variance, so the correlation would be 0 / 0; the result must be NaN
  // and not some number that looks valid.
  EXPECT_TRUE(std::isnan(copheneticCorrelation(tree, rowsOf(equal), AnalysisControl{})));
}

}  // namespace
}  // namespace velmora::trees
