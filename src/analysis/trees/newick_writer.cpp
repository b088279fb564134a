// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/newick_writer.h"

#include <cstdio>
#include <utility>

namespace velmora::trees {

namespace {

// Appends one branch length as a colon and up to ten significant digits. The longest result, such
// as ":-1.234567891e-308", has 18 characters, so the buffer has room to spare.
void appendLength(std::string& text, double length) {
  char buffer[40];
  // -0 would read as a negative branch.
  std::snprintf(buffer, sizeof buffer, ":%.10g", length == 0 ? 0.0 : length);
  text += buffer;
}

}  // namespace

std::string newickLabel(std::string_view label) {
  // An empty label is quoted too and comes out as '', so that the leaf still has a visible name.
  bool quote = label.empty();
  for (char c : label) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '_' || c == '(' || c == ')' || c == '[' ||
        c == ']' || c == '\'' || c == ':' || c == ';' || c == ',') {
      quote = true;
    }
  }
  if (!quote) return std::string(label);
  std::string quoted = "'";
  for (char c : label) {
    quoted += c;
    // The quote just copied is written a second time: it's becomes 'it''s'.
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  return quoted;
}

std::string newickText(const Tree& tree, const std::vector<std::string>& labels) {
  std::string text;
  text.reserve(tree.nodes.size() * 24);
  // Iterative, so that a deep tree (UPGMA of a chain) cannot exhaust the stack:
  // a node is entered (its children opened), then left (its label and length).
  std::vector<std::pair<int32_t, bool>> pending{{tree.root, false}};
  while (!pending.empty()) {
    const auto [node, left] = pending.back();
    pending.pop_back();
    // -1 stands for the comma between two siblings. It has no entry in `nodes`, so it must be
    // caught before the lookup below.
    if (node < 0) {
      text += ',';
      continue;
    }
    const TreeNode& current = tree.nodes[static_cast<std::size_t>(node)];
    if (!left && !tree.isLeaf(node)) {
      text += '(';
      pending.emplace_back(node, true);
      // The stack gives back the last entry first, so the children go on in reverse, above their
      // own node's closing entry. For a root with leaves 0 and 1 it holds, from the bottom, (root,
      // true), 1, -1, 0, which yields "(A:1,B:2)" for labels A and B.
      for (auto child = current.children.rbegin(); child != current.children.rend(); ++child) {
        pending.emplace_back(*child, false);
        if (child + 1 != current.children.rend()) pending.emplace_back(-1, false);
      }
      continue;
    }
    if (tree.isLeaf(node)) {
      text += newickLabel(labels[static_cast<std::size_t>(node)]);
    } else {
      text += ')';
      // A support of 0 is still written; only the negative "none" is left out.
      if (current.support >= 0) text += std::to_string(current.support);
    }
    if (node != tree.root) appendLength(text, current.branchLength);
  }
  text += ";\n";
  return text;
}

}  // namespace velmora::trees
