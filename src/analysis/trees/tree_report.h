// SPDX-License-Identifier: GPL-3.0-or-later
// A dendrogram with everything its printed and drawn forms show: the leaves
// with their populations, how the distances were measured and the tree
// built, the support, the cophenetic correlation, the notes and the Newick
// text; and the printed text of it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "analysis/trees/bootstrap_support.h"
#include "analysis/trees/tree.h"

namespace velmora::trees {

enum class LeafKind { individuals, fingerprints, populations };

enum class NegativeLengths { keep, zero };

struct TreeLeaf {
  std::string label;
  int32_t number = 0;                // an individual's record number, a fingerprint's or a population's number
  int32_t individuals = 1;           // the individuals the leaf stands for
  std::vector<int32_t> populations;  // their running population numbers, ascending
};

struct TreeReport {
  LeafKind leafKind = LeafKind::individuals;
  std::vector<TreeLeaf> leaves;                    // leaf k of the tree
  std::map<int32_t, std::string> populationNames;  // from the labels file; empty without
  std::string distanceName;                        // e.g. "Jaccard"
  std::string distanceFormula;                     // e.g. "1 - a/(a + b + c)"; of populations, the line's rest
  int32_t markerCount = 0;                         // the markers compared
  TreeMethod method = TreeMethod::upgma;
  std::string outgroup;  // the leaf a neighbour-joining tree is rooted on; "": unrooted
  NegativeLengths negative = NegativeLengths::keep;
  int32_t negativeLengths = 0;  // branches that came out negative
  // Pairs of populations at a negative distance (set to 0 under NegativeLengths::zero).
  int64_t negativeDistances = 0;
  int64_t replicates = 0;
  uint64_t seed = 1;
  double copheneticR = 0;  // NaN: undefined
  std::vector<std::string> notes;
  Tree tree;
  std::string newick;
};

// Returns the cophenetic correlation to 6 decimals, "NA" when undefined.
std::string copheneticText(double r);

// Returns the printed report of `report`, ending with its Newick line.
std::string formatTreeReport(const TreeReport& report);

}  // namespace velmora::trees
