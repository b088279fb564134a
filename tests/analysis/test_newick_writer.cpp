// SPDX-License-Identifier: GPL-3.0-or-later
// The Newick text: labels quoted where a reader would misread them, lengths
// as %.10g, support as inner labels, children by their smallest leaf, the
// basal trichotomy; and every tree read back by a Newick reader of the
// test's own to the same leaves, splits and lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <stdexcept>

#include "analysis/trees/bootstrap_support.h"
#include "analysis/trees/cophenetic.h"
#include "analysis/trees/neighbour_joining.h"
#include "analysis/trees/newick_writer.h"
#include "analysis/trees/upgma.h"
#include "tree_test_support.h"

namespace velmora::trees {
namespace {

// A tree as a Newick text describes it: nodes with their label, length and children.
struct ReadNode {
  std::string label;
  bool quoted = false;
  // Stays 0 when the text gives no length, so the root adds nothing when lengths are summed along
  // a path.
  double length = 0;
  bool hasLength = false;
  // Indices into the vector that read() returns. A node is stored after its children, so these are
  // smaller than its own index.
  std::vector<int> children;
};

// A small strict Newick reader: quoted labels with doubled inner quotes,
// unquoted labels with '_' read as a blank, lengths after ':', one ';'.
class NewickReader {
 public:
  explicit NewickReader(std::string text) : m_text(std::move(text)) {}

  // Moves the nodes out, so a reader serves one call; root stays valid as an index into the
  // returned vector. The ';' must be the very last character, which is why the caller cuts off the
  // newline first.
  std::vector<ReadNode> read() {
    root = node();
    expect(';');
    if (m_at != m_text.size()) throw std::runtime_error("text after ';'");
    return std::move(m_nodes);
  }
  int root = -1;

 private:
  // Reads one subtree by recursion: an optional child list, then an optional label, then an
  // optional length. The node is built in a local and appended last, because the recursive calls
  // grow m_nodes and a reference into it could dangle.
  int node() {
    ReadNode read;
    if (peek() == '(') {
      ++m_at;
      read.children.push_back(node());
      while (peek() == ',') {
        ++m_at;
        read.children.push_back(node());
      }
      expect(')');
    }
    if (peek() == '\'') {
      read.quoted = true;
      ++m_at;
      for (;;) {
        if (m_at >= m_text.size()) throw std::runtime_error("open quote");
        const char c = m_text[m_at++];
        if (c == '\'') {
          // A quote followed by another stands for one quote; a lone quote closes the label. In
          // 'it''s' the quote after "it" sees its twin, skips it and adds one quote, while the
          // last quote sees none and ends the loop.
          if (peek() != '\'') break;
          ++m_at;
        }
        read.label += c;
      }
    } else {
      while (m_at < m_text.size() && std::string_view("()[]':;, \t").find(m_text[m_at]) == std::string_view::npos) {
        // A label with an underscore that was written without quotes comes back with a blank, so
        // the round trip below would not find its leaf.
        read.label += m_text[m_at] == '_' ? ' ' : m_text[m_at];
        ++m_at;
      }
    }
    if (peek() == ':') {
      ++m_at;
      const std::size_t start = m_at;
      while (m_at < m_text.size() && std::string_view("(),:;").find(m_text[m_at]) == std::string_view::npos) ++m_at;
      // std::stod throws when no number follows the ':', so an empty length fails the test instead
      // of reading as 0.
      read.length = std::stod(m_text.substr(start, m_at - start));
      read.hasLength = true;
    }
    m_nodes.push_back(std::move(read));
    return static_cast<int>(m_nodes.size()) - 1;
  }
  // Gives '\0' at the end of the text, which equals none of the characters the parser asks for, so
  // callers need no bounds check of their own.
  char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
  void expect(char c) {
    if (peek() != c) throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(m_at));
    ++m_at;
  }

  std::string m_text;
  std::size_t m_at = 0;
  std::vector<ReadNode> m_nodes;
};

TEST(NewickWriter, LabelsAreQuotedWhereTheyWouldBeMisread) {
  struct Case {
    const char* label;
    const char* written;
  };
  for (const Case& c : {Case{"r12", "r12"}, Case{"Quercus robur 3", "'Quercus robur 3'"}, Case{"a_b", "'a_b'"},
                        Case{"it's", "'it''s'"}, Case{"x(1)", "'x(1)'"}, Case{"a:b", "'a:b'"}, Case{"a,b", "'a,b'"},
                        Case{"[x]", "'[x]'"}, Case{"a;", "'a;'"}, Case{"a-b.c", "a-b.c"}}) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(newickLabel(c.label), c.written);
  }
}

// ((0:1,1:2)75:0.5,2:1e-11) as UPGMA would not make it, to fix every rule of the text.
Tree smallTree() {
  // Leaves are nodes 0 to 2 and inner nodes 3 and 4. Both child pairs are stored in the wrong
  // order, (2, 3) at the root and (1, 0) at node 3, so the expected text depends on
  // orderChildren() swapping them.
  Tree tree;
  tree.leafCount = 3;
  tree.nodes.resize(5);
  tree.root = 4;
  tree.nodes[4].children = {2, 3};
  tree.nodes[3].children = {1, 0};
  tree.nodes[3].parent = 4;
  tree.nodes[3].branchLength = 0.5;
  tree.nodes[3].support = 75;
  tree.nodes[2].parent = 4;
  tree.nodes[2].branchLength = 1e-11;
  tree.nodes[0].parent = tree.nodes[1].parent = 3;
  tree.nodes[0].branchLength = 1.0 / 3.0;
  // A negative zero, which %.10g alone would print as "-0"; the text has to show 0.
  tree.nodes[1].branchLength = -0.0;
  orderChildren(tree);
  return tree;
}

TEST(NewickWriter, TheTextFollowsItsRules) {
  EXPECT_EQ(newickText(smallTree(), {"a", "b c", "d"}), "((a:0.3333333333,'b c':0)75:0.5,d:1e-11);\n");
}

TEST(NewickWriter, TreesReadBackToTheSameTree) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> uniform(0.1, 1.0);
  const std::vector<std::string> names = {"plain", "with blank", "under_score", "it's", "''", "(x)", "a:b;c,d", "[1]"};
  for (TreeMethod method : {TreeMethod::upgma, TreeMethod::neighbourJoining}) {
    SCOPED_TRACE(method == TreeMethod::upgma ? "upgma" : "nj");
    const int32_t n = 40;
    DistanceMatrix matrix(n);
    // Fills the whole matrix through row 0, which relies on the rows lying one after another in
    // memory.
    for (std::size_t k = 0; k < matrix.valueCount(); ++k) matrix.row(0)[k] = uniform(random);
    DistanceMatrix copy = matrix.clone();
    Tree tree = method == TreeMethod::upgma ? buildUpgmaTree(copy, {}, nullptr) : buildNeighbourJoiningTree(copy, {}, nullptr);
    // Nodes from n on are the inner ones. Their number serves as a support that differs from node
    // to node, and the modulo keeps it within 0 to 100.
    for (int32_t node = n; node < static_cast<int32_t>(tree.nodes.size()); ++node) tree.nodes[static_cast<std::size_t>(node)].support = node % 101;
    std::vector<std::string> labels;
    // The eight names repeat, so the leaf number is appended to make the labels unique; leafOf
    // below needs that to tell the leaves apart.
    for (int32_t leaf = 0; leaf < n; ++leaf) labels.push_back(names[static_cast<std::size_t>(leaf) % names.size()] + std::to_string(leaf));
    const std::string text = newickText(tree, labels);
    ASSERT_EQ(text.find('\n'), text.size() - 1);
    NewickReader reader(text.substr(0, text.size() - 1));
    const std::vector<ReadNode> read = reader.read();
    // UPGMA gives a rooted tree with two children at the root, neighbour joining an unrooted one
    // written as a trichotomy.
    EXPECT_EQ(read[static_cast<std::size_t>(reader.root)].children.size(), method == TreeMethod::upgma ? 2u : 3u);
    EXPECT_FALSE(read[static_cast<std::size_t>(reader.root)].hasLength);
    // Every leaf by its label, its path to the root, and the tree's patristic distances.
    std::map<std::string, int32_t> leafOf;
    for (int32_t leaf = 0; leaf < n; ++leaf) leafOf[labels[static_cast<std::size_t>(leaf)]] = leaf;
    std::vector<int> parent(read.size(), -1);
    for (std::size_t k = 0; k < read.size(); ++k) {
      for (int child : read[k].children) parent[static_cast<std::size_t>(child)] = static_cast<int>(k);
    }
    // A leaf missing from the text keeps -1. Its depth map is then empty, the path stays infinite
    // and the comparison below fails.
    std::vector<int> leafNode(static_cast<std::size_t>(n), -1);
    for (std::size_t k = 0; k < read.size(); ++k) {
      if (!read[k].children.empty()) {
        EXPECT_FALSE(read[k].quoted);
        continue;
      }
      const auto leaf = leafOf.find(read[k].label);
      ASSERT_NE(leaf, leafOf.end()) << read[k].label;
      leafNode[static_cast<std::size_t>(leaf->second)] = static_cast<int>(k);
    }
    // Maps a node and its ancestors to their distance above it. The depth is stored before the
    // node's own length is added, so the node itself stands at 0; the parent -1 of the root ends
    // the walk.
    auto depthOf = [&](int node) {
      std::map<int, double> depths;
      double depth = 0;
      for (int at = node; at >= 0; at = parent[static_cast<std::size_t>(at)]) {
        depths[at] = depth;
        depth += read[static_cast<std::size_t>(at)].length;
      }
      return depths;
    };
    // Leaf-to-leaf distances check the splits and the lengths together, without matching node
    // numbers, which the reader gives out in its own order.
    const DistanceMatrix patristic = patristicDistances(tree);
    for (int32_t i = 1; i < n; ++i) {
      const auto fromI = depthOf(leafNode[static_cast<std::size_t>(i)]);
      for (int32_t j = 0; j < i; ++j) {
        const auto fromJ = depthOf(leafNode[static_cast<std::size_t>(j)]);
        double path = std::numeric_limits<double>::infinity();
        for (const auto& [node, depth] : fromJ) {
          // With lengths that are not negative, the lowest shared ancestor gives the smallest sum,
          // since a higher one adds the stretch between them twice.
          if (const auto shared = fromI.find(node); shared != fromI.end()) path = std::min(path, depth + shared->second);
        }
        // Ten significant digits round a length by at most 5e-10 of its value, well inside the
        // relative tolerance.
        EXPECT_NEAR(path, patristic.at(i, j), 1e-8 * patristic.at(i, j));
      }
    }
  }
}

TEST(NewickWriter, ChildrenStandInTheOrderOfTheirSmallestLeaf) {
  DistanceMatrix matrix(5);
  // Leaves 3 and 1 close, 4 and 0 close, 2 apart.
  const double values[5][5] = {{0, 9, 9, 9, 1}, {9, 0, 9, 1, 9}, {9, 9, 0, 9, 9}, {9, 1, 9, 0, 9}, {1, 9, 9, 9, 0}};
  for (int i = 1; i < 5; ++i) {
    for (int j = 0; j < i; ++j) matrix.at(i, j) = values[i][j];
  }
  // UPGMA works on a clone, so neighbour joining below starts from the distances as filled in
  // here, whatever the first build does to its matrix.
  DistanceMatrix copy = matrix.clone();
  const std::string upgma = newickText(buildUpgmaTree(copy, {}, nullptr), {"a", "b", "c", "d", "e"});
  // Three opening brackets put the pair of a and e two levels below the root, in the root's first
  // child.
  EXPECT_EQ(upgma.substr(0, 3), "(((");
  // The pair joins at distance 1, so its node lies at height 0.5 and both branches get that
  // length.
  EXPECT_NE(upgma.find("(a:0.5,e:0.5)"), std::string::npos);
  EXPECT_NE(upgma.find("(b:0.5,d:0.5)"), std::string::npos);
  EXPECT_LT(upgma.find("(a:"), upgma.find("(b:"));
  const std::string nj = newickText(buildNeighbourJoiningTree(matrix, {}, nullptr), {"a", "b", "c", "d", "e"});
  // Equal Q fall to the pairs first in leaf order: (a, e), then c with them;
  // b and d stand beside that clade at the trichotomy.
  EXPECT_EQ(nj.substr(0, 5), "(((a:") << nj;
  EXPECT_LT(nj.find("e:"), nj.find("c:"));
  // The leading commas matter: if b opened a clade of its own, ",b:" would not be found, and npos,
  // the largest value, would fail the comparison.
  EXPECT_LT(nj.find(",b:"), nj.find(",d:")) << nj;
}

}  // namespace
}  // namespace velmora::trees
