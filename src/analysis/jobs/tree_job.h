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

// Returns the dendrogram `request` asks for; the stages are reported
// through `control`. Throws what prepareDataSet() throws, AnalysisRefused
// (too few leaves, an outgroup with UPGMA or not among the leaves, a pair
// of leaves without a marker scored in both) and AnalysisCancelled.
TreeResults runTreeJob(const TreeRequest& request, const AnalysisControl& control);

}  // namespace velmora::jobs
