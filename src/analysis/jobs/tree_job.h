// SPDX-License-Identifier: GPL-3.0-or-later
// A dendrogram of a data set from the file read to the report: the
// individuals, the distinct fingerprints or the populations as leaves, their
// distances, UPGMA or neighbour joining, bootstrap support over the markers
// and the cophenetic correlation. The command line and the desktop program call
// this same job, so that their trees agree to the byte.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/diversity/diversity_settings.h"
#include "analysis/jobs/data_set_input.h"
#include "analysis/trees/bootstrap_support.h"
#include "analysis/trees/population_distance.h"
#include "analysis/trees/tree_measure.h"
#include "analysis/trees/tree_report.h"
#include "base/analysis_control.h"

namespace velmora::jobs {

struct TreeRequest {
  DataSetSource source;
  trees::LeafKind leaves = trees::LeafKind::individuals;
  // Of individuals and fingerprints; of populations under Phi_PT, the run's
  // distances it is computed on (excoffier, huff or simpleMatching).
  trees::TreeMeasure measure = trees::TreeMeasure::jaccard;
  trees::PopulationDistance populationDistance = trees::PopulationDistance::nei1978;  // of populations
  diversity::Ploidy ploidy = diversity::Ploidy::diploid;                              // of Nei's distances
  trees::TreeMethod method = trees::TreeMethod::upgma;
  std::string outgroup;  // the label of the leaf to root a neighbour-joining tree on; "": unrooted
  int64_t replicates = 0;
  uint64_t seed = 1;
  // Negative branch lengths of neighbour joining, and negative distances
  // of populations (Phi_PT, Nei 1978): kept, or set to 0.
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
// The measure of a Phi_PT tree: excoffier, huff or simple-matching.
std::string readPhiMeasure(const std::string& text, trees::TreeMeasure& value);
std::string readPopulationDistance(const std::string& text, trees::PopulationDistance& value);
std::string readTreePloidy(const std::string& text, diversity::Ploidy& value);
std::string readTreeMethod(const std::string& text, trees::TreeMethod& value);
std::string readReplicates(const std::string& text, int64_t& value);
std::string readNegativeLengths(const std::string& text, trees::NegativeLengths& value);

// The measure of a Phi_PT tree when none is chosen.
inline constexpr trees::TreeMeasure defaultPhiMeasure = trees::TreeMeasure::excoffier;

// Returns the dendrogram `request` asks for; the stages are reported
// through `control`. Throws what prepareDataSet() throws, AnalysisRefused
// (too few leaves, an outgroup with UPGMA or not among the leaves, a pair
// of leaves without a marker scored in both, a pair of populations without
// a finite distance, a Phi_PT tree on a measure a run has not),
// EngineError (a Phi_PT tree of fingerprints without a marker scored in
// both, which a run refuses) and AnalysisCancelled.
TreeResults runTreeJob(const TreeRequest& request, const AnalysisControl& control);

}  // namespace velmora::jobs
