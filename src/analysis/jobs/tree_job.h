// SPDX-License-Identifier: GPL-3.0-or-later
// A dendrogram of a data set from the file read to the report: the
// individuals or the distinct fingerprints as leaves, their distances,
// UPGMA or neighbour joining, bootstrap support over the markers and the
// cophenetic correlation. The command line and the desktop program call
// this same job, so that their trees agree to the byte.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/jobs/data_set_input.h"
#include "analysis/trees/bootstrap_support.h"
#include "analysis/trees/tree_measure.h"
#include "analysis/trees/tree_report.h"
#include "base/analysis_control.h"

namespace velmora::jobs {

struct TreeRequest {
  DataSetSource source;
  trees::LeafKind leaves = trees::LeafKind::individuals;
  trees::TreeMeasure measure = trees::TreeMeasure::jaccard;
  trees::TreeMethod method = trees::TreeMethod::upgma;
  std::string outgroup;  // the label of the leaf to root a neighbour-joining tree on; "": unrooted
  int64_t replicates = 0;
  uint64_t seed = 1;
  trees::NegativeLengths negative = trees::NegativeLengths::keep;
};

struct TreeResults {
  trees::TreeReport report;  // the tree, its leaves, support, notes and Newick text
  std::string text;          // the printed report
};

// The largest number of bootstrap replicates a tree takes.
inline constexpr int64_t largestReplicateCount = 1000000;

// Each reader stores the value of `text` and returns "", or returns the
// refusal in the command line's words and leaves `value` as it was; the
// desktop program's dialog reads its fields with them too.
std::string readTreeLeaves(const std::string& text, trees::LeafKind& value);
std::string readTreeMeasure(const std::string& text, trees::TreeMeasure& value);
std::string readTreeMethod(const std::string& text, trees::TreeMethod& value);
std::string readReplicates(const std::string& text, int64_t& value);
std::string readNegativeLengths(const std::string& text, trees::NegativeLengths& value);

// Returns the dendrogram `request` asks for; the stages are reported
// through `control`. Throws what prepareDataSet() throws, AnalysisRefused
// (too few leaves, an outgroup with UPGMA or not among the leaves, a pair
// of leaves without a marker scored in both) and AnalysisCancelled.
TreeResults runTreeJob(const TreeRequest& request, const AnalysisControl& control);

}  // namespace velmora::jobs
