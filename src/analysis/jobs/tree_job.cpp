// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/tree_job.h"

#include <algorithm>
#include <map>
#include <utility>

#include "analysis/jobs/option_rules.h"
#include "analysis/trees/cophenetic.h"
#include "analysis/trees/marker_distances.h"
#include "analysis/trees/neighbour_joining.h"
#include "analysis/trees/newick_writer.h"
#include "analysis/trees/tree_splits.h"
#include "analysis/trees/upgma.h"

namespace velmora::jobs {

namespace {

using trees::LeafKind;
using trees::TreeLeaf;
using trees::TreeMethod;

// Returns `prefix` followed by `number` (appended: g++ 12 warns wrongly of
// overlapping copies in "text" + std::to_string()).
std::string numbered(const char* prefix, int64_t number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

// The individuals as leaves: labelled by the labels file, or r + record
// number; a label two of them share gets _r + the record number on each.
std::vector<TreeLeaf> individualLeaves(const PreparedDataSet& prepared) {
  const DataSet& dataSet = prepared.dataSet;
  std::map<int64_t, const std::string*> labelOf;
  if (prepared.labels) {
    for (const LabelRecord& record : prepared.labels->records()) labelOf[record.record] = &record.individual;
  }
  std::vector<TreeLeaf> leaves(static_cast<std::size_t>(dataSet.individualCount));
  std::map<std::string, int32_t> uses;
  for (int32_t i = 1; i <= dataSet.individualCount; ++i) {
    TreeLeaf& leaf = leaves[static_cast<std::size_t>(i - 1)];
    leaf.number = dataSet.recordNumberOf(i);
    const auto label = labelOf.find(leaf.number);
    leaf.label = label != labelOf.end() && !label->second->empty() ? *label->second : numbered("r", leaf.number);
    leaf.populations = {dataSet.populationNumberOf(i)};
    ++uses[leaf.label];
  }
  for (TreeLeaf& leaf : leaves) {
    if (uses[leaf.label] > 1) leaf.label += numbered("_r", leaf.number);
  }
  return leaves;
}

// The distinct fingerprints as leaves: f + number, with their carriers.
std::vector<TreeLeaf> fingerprintLeaves(const PreparedDataSet& prepared) {
  const FingerprintTable& table = prepared.fingerprints;
  std::vector<TreeLeaf> leaves(static_cast<std::size_t>(table.fingerprintCount()));
  for (int32_t f = 1; f <= table.fingerprintCount(); ++f) {
    TreeLeaf& leaf = leaves[static_cast<std::size_t>(f - 1)];
    leaf.number = f;
    leaf.label = numbered("f", f);
    leaf.individuals = 0;
  }
  for (int32_t i = 1; i <= prepared.dataSet.individualCount; ++i) {
    TreeLeaf& leaf = leaves[static_cast<std::size_t>(table.fingerprintOf[static_cast<std::size_t>(i - 1)] - 1)];
    ++leaf.individuals;
    const int32_t population = prepared.dataSet.populationNumberOf(i);
    if (std::find(leaf.populations.begin(), leaf.populations.end(), population) == leaf.populations.end()) {
      leaf.populations.push_back(population);
    }
  }
  for (TreeLeaf& leaf : leaves) std::sort(leaf.populations.begin(), leaf.populations.end());
  return leaves;
}

// Returns the leaf labelled `label`. Throws AnalysisRefused naming what the user may mean.
int32_t outgroupLeaf(const std::vector<TreeLeaf>& leaves, const std::string& label) {
  std::vector<std::string> suffixed;
  for (std::size_t k = 0; k < leaves.size(); ++k) {
    if (leaves[k].label == label) return static_cast<int32_t>(k);
    if (leaves[k].label.rfind(label + "_r", 0) == 0) suffixed.push_back(leaves[k].label);
  }
  std::string message = "no leaf is labelled '" + label + "'";
  if (!suffixed.empty()) {
    message += "; the individuals of that label are";
    for (const std::string& name : suffixed) message += " " + name;
  }
  throw AnalysisRefused(message);
}

std::string leafWords(LeafKind kind, std::size_t count) {
  const char* noun = kind == LeafKind::fingerprints ? "fingerprint" : "individual";
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

std::string readTreeLeaves(const std::string& text, LeafKind& value) {
  if (text == "individuals") {
    value = LeafKind::individuals;
  } else if (text == "fingerprints") {
    value = LeafKind::fingerprints;
  } else {
    return "--of takes individuals or fingerprints, not '" + text + "'";
  }
  return {};
}

std::string readTreeMeasure(const std::string& text, trees::TreeMeasure& value) {
  if (const std::optional<trees::TreeMeasure> measure = trees::treeMeasureNamed(text)) {
    value = *measure;
    return {};
  }
  return "--measure takes jaccard, dice, simple-matching, excoffier or huff, not '" + text + "'";
}

std::string readTreeMethod(const std::string& text, TreeMethod& value) {
  if (text == "upgma") {
    value = TreeMethod::upgma;
  } else if (text == "nj") {
    value = TreeMethod::neighbourJoining;
  } else {
    return "--method takes upgma or nj, not '" + text + "'";
  }
  return {};
}

std::string readReplicates(const std::string& text, int64_t& value) {
  if (parseNumber<int64_t>(text, 0, largestReplicateCount, value)) return {};
  return "--bootstrap takes a whole number from 0 to " + std::to_string(largestReplicateCount) + ", not '" + text +
         "'";
}

std::string readNegativeLengths(const std::string& text, trees::NegativeLengths& value) {
  if (text == "keep") {
    value = trees::NegativeLengths::keep;
  } else if (text == "zero") {
    value = trees::NegativeLengths::zero;
  } else {
    return "--negative takes keep or zero, not '" + text + "'";
  }
  return {};
}

TreeResults runTreeJob(const TreeRequest& request, const AnalysisControl& control) {
  const bool upgma = request.method == TreeMethod::upgma;
  if (upgma && !request.outgroup.empty()) {
    throw AnalysisRefused("an outgroup roots a neighbour-joining tree; a UPGMA tree is rooted as it is built");
  }
  PreparedDataSet prepared = prepareDataSet(request.source, control);
  TreeResults results;
  trees::TreeReport& report = results.report;
  report.leafKind = request.leaves;
  report.leaves = request.leaves == LeafKind::individuals ? individualLeaves(prepared) : fingerprintLeaves(prepared);
  const MarkerRows& rows =
      request.leaves == LeafKind::individuals ? prepared.dataSet.states : prepared.fingerprints.rows;
  const std::size_t leafCount = report.leaves.size();
  const std::size_t needed = upgma ? 2 : 3;
  if (leafCount < needed) {
    throw AnalysisRefused(std::string(upgma ? "UPGMA" : "neighbour joining") + " needs at least " +
                          std::to_string(needed) + " leaves; the data set has " +
                          leafWords(request.leaves, leafCount));
  }
  const int32_t outgroup = request.outgroup.empty() ? -1 : outgroupLeaf(report.leaves, request.outgroup);
  if (prepared.labels) report.populationNames = prepared.labels->populationNames();
  const trees::TreeMeasureInfo& measure = trees::treeMeasureInfo(request.measure);
  report.distanceName = measure.caption;
  report.distanceFormula = measure.formula;
  report.markerCount = rows.markerCount;
  report.method = request.method;
  report.outgroup = request.outgroup;
  report.negative = request.negative;
  report.replicates = request.replicates;
  report.seed = request.seed;
  report.notes = prepared.dataSet.notes;
  if (prepared.tally) report.notes.push_back(missingDataSummary(*prepared.tally, request.source.missingData));

  trees::MarkerDistances distances = trees::computeMarkerDistances(rows, request.measure, control);
  if (distances.firstPairWithoutScoredMarker) {
    const auto [first, second] = *distances.firstPairWithoutScoredMarker;
    throw AnalysisRefused("leaves " + report.leaves[static_cast<std::size_t>(first)].label + " and " +
                          report.leaves[static_cast<std::size_t>(second)].label +
                          " share no scored marker, so they have no distance; leave out markers or individuals "
                          "with many missing states (--max-missing, --max-missing-individual)");
  }
  if (distances.pairsWithoutPresentMarker > 0 && request.measure != trees::TreeMeasure::simpleMatching &&
      request.measure != trees::TreeMeasure::excoffier) {
    const int64_t pairs = distances.pairsWithoutPresentMarker;
    report.notes.push_back(std::to_string(pairs) + (pairs == 1 ? " pair of leaves has" : " pairs of leaves have") +
                           " no marker present in either (a + b + c = 0); its " + report.distanceName +
                           " distance is taken as 0");
  }
  throwIfCancelled(control);
  trees::Tree tree = upgma ? trees::buildUpgmaTree(distances.matrix, {}, &control)
                           : trees::buildNeighbourJoiningTree(distances.matrix, {}, &control);
  distances.matrix = trees::DistanceMatrix();  // consumed by the builder; its memory goes back now
  if (outgroup >= 0) trees::rootOnLeafBranch(tree, outgroup);
  for (const trees::TreeNode& node : tree.nodes) report.negativeLengths += node.branchLength < 0 ? 1 : 0;
  if (request.negative == trees::NegativeLengths::zero) trees::zeroNegativeLengths(tree);

  if (request.replicates > 0) {
    const std::vector<int64_t> counts = trees::countBootstrapSupport(
        tree, request.method, request.replicates, request.seed,
        [&](amova::RandomStream& stream, trees::DistanceMatrix& matrix) {
          std::vector<int32_t> columns(static_cast<std::size_t>(rows.markerCount));
          for (int32_t& column : columns) column = static_cast<int32_t>(stream.below(static_cast<uint32_t>(rows.markerCount)));
          trees::fillReplicateDistances(trees::resampleMarkers(rows, columns), rows, request.measure, matrix);
        },
        control);
    trees::assignSupport(tree, counts, request.replicates);
  }

  const std::vector<int32_t> present = trees::presentCounts(rows);
  report.copheneticR = trees::copheneticCorrelation(
      tree, [&](int32_t leaf, double* out) { trees::fillDistanceRow(rows, present, request.measure, leaf, out); },
      control);
  std::vector<std::string> labels;
  labels.reserve(leafCount);
  for (const TreeLeaf& leaf : report.leaves) labels.push_back(leaf.label);
  report.newick = trees::newickText(tree, labels);
  report.tree = std::move(tree);
  results.text = trees::formatTreeReport(report);
  return results;
}

}  // namespace velmora::jobs
