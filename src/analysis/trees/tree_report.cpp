// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/tree_report.h"

#include "analysis/report_text.h"

namespace velmora::trees {

namespace {

// Gives, for example, "1 (North), 3" when only population 1 has a name; a population without one
// is written as its bare number, and an empty list gives empty text.
std::string populationsText(const TreeReport& report, const std::vector<int32_t>& populations) {
  std::string text;
  for (int32_t population : populations) {
    if (!text.empty()) text += ", ";
    text += std::to_string(population);
    if (const auto name = report.populationNames.find(population); name != report.populationNames.end()) {
      text += " (" + name->second + ")";
    }
  }
  return text;
}

std::string methodLine(const TreeReport& report) {
  // Returns early, so the outgroup and the count of negative branch lengths are reported for
  // neighbour joining only.
  if (report.method == TreeMethod::upgma) {
    return "Method: UPGMA (average linkage); a node stands at half the average distance at which its clusters merge\n";
  }
  std::string line = "Method: neighbour joining (Saitou & Nei 1987; Studier & Keppler 1988), ";
  if (report.outgroup.empty()) {
    line += "unrooted, written from its basal trichotomy\n";
  } else {
    line += "rooted on the branch to " + report.outgroup + "\n";
  }
  // The line appears only when there were negative lengths. The count has to be taken before they
  // are set to 0, since afterwards it could not be recovered from the tree.
  if (report.negativeLengths > 0) {
    line += "Negative branch lengths: " + std::to_string(report.negativeLengths) +
            (report.negative == NegativeLengths::zero ? ", set to 0\n" : ", kept as computed\n");
  }
  return line;
}

// The leaves as a table: their number, label and what they stand for.
std::string leavesTable(const TreeReport& report) {
  // The kind of leaf decides the columns: fingerprints have five, the other kinds four. The header
  // chosen here and the cells added in the loop below test the same two flags and must be changed
  // together.
  const bool fingerprints = report.leafKind == LeafKind::fingerprints;
  const bool populations = report.leafKind == LeafKind::populations;
  const std::vector<std::string> header =
      fingerprints  ? std::vector<std::string>{"leaf", "label", "fingerprint", "individuals", "populations"}
      : populations ? std::vector<std::string>{"leaf", "label", "population", "individuals"}
                    : std::vector<std::string>{"leaf", "label", "record", "population"};
  // Starts at the width of the heading "label", so short labels do not make the column narrower
  // than its heading.
  std::size_t labelWidth = 5;
  for (const TreeLeaf& leaf : report.leaves) labelWidth = std::max(labelWidth, leaf.label.size());
  // At least the width of "leaf", or the digits of the highest number: 12000 leaves need 5.
  const std::size_t leafWidth = std::max<std::size_t>(4, std::to_string(report.leaves.size()).size());
  std::string text = "  " + amova::alignRight(header[0], leafWidth) + "  " + amova::alignLeft(header[1], labelWidth) +
                     "  " + header[2] + "  " + header[3] + (fingerprints ? "  " + header[4] : std::string()) + "\n";
  // Leaves are numbered from 1 here, whereas the tree's nodes and the matrix count from 0: leaf 0
  // is printed as 1. Numbers are aligned right to the width of their column's heading.
  for (std::size_t k = 0; k < report.leaves.size(); ++k) {
    const TreeLeaf& leaf = report.leaves[k];
    std::string line = "  " + amova::alignRight(std::to_string(k + 1), leafWidth) + "  " +
                       amova::alignLeft(leaf.label, labelWidth) + "  " +
                       amova::alignRight(std::to_string(leaf.number), header[2].size());
    // An individual's row has no count of individuals; its fourth column is the population, added
    // by the next step.
    if (fingerprints || populations) {
      line += "  " + amova::alignRight(std::to_string(leaf.individuals), header[3].size());
    }
    // The populations come last because their text varies in length and is not padded. A
    // population leaf has no such column, since its number already names it.
    if (!populations) line += "  " + populationsText(report, leaf.populations);
    text += line + "\n";
  }
  return text;
}

// Individuals leave the switch by `break` and get their noun from the final return, which also
// gives every path a value.
const char* leafNoun(LeafKind kind, bool many) {
  switch (kind) {
    case LeafKind::fingerprints: return many ? "fingerprints" : "fingerprint";
    case LeafKind::populations: return many ? "populations" : "population";
    case LeafKind::individuals: break;
  }
  return many ? "individuals" : "individual";
}

}  // namespace

std::string copheneticText(double r) { return amova::formatNumberOr("%.6f", r, "NA"); }

// Puts the report together from the top: title, distance, method, bootstrap, cophenetic
// correlation, the table of leaves, notes and the Newick text. It computes none of the results, so
// counts, correlation and Newick text must already be in `report`. Lines on negative distances and
// the notes appear only when there is something to tell.
std::string formatTreeReport(const TreeReport& report) {
  std::string text = "Dendrogram of " +
                     amova::counted(static_cast<int64_t>(report.leaves.size()), leafNoun(report.leafKind, false),
                            leafNoun(report.leafKind, true)) +
                     "\n";
  // The words on markers scored in both rows describe pairwise deletion between individuals or
  // fingerprints; for populations the marker count is left out.
  if (report.leafKind == LeafKind::populations) {
    text += "Distance: " + report.distanceName + ", " + report.distanceFormula + "\n";
  } else {
    text += "Distance: " + report.distanceName + ", " + report.distanceFormula +
            ", on the markers scored in both of a pair (" + amova::counted(report.markerCount, "marker", "markers") +
            ")\n";
  }
  // The same `negative` setting words this line and the one on branch lengths in methodLine(), but
  // the two counts are separate.
  if (report.negativeDistances > 0) {
    text += "Negative distances: " + amova::counted(report.negativeDistances, "pair", "pairs") +
            (report.negative == NegativeLengths::zero ? ", set to 0\n" : ", kept as computed\n");
  }
  text += methodLine(report);
  // The seed is printed only with replicates, as it has no effect on the report otherwise. The
  // wording follows the method alone: a neighbour-joining tree says "split" even when it is rooted
  // on an outgroup.
  if (report.replicates > 0) {
    text += "Bootstrap: " + amova::counted(report.replicates, "replicate", "replicates") + " of the markers, seed " +
            std::to_string(report.seed) + "; support = percentage of the replicates whose tree has the node's " +
            (report.method == TreeMethod::upgma ? "clade" : "split") + "\n";
  } else {
    text += "Bootstrap: none\n";
  }
  text += "Cophenetic correlation: " + copheneticText(report.copheneticR) + "\n";

  text += "\nLeaves:\n" + leavesTable(report);
  if (!report.notes.empty()) {
    text += "\nNotes:\n";
    for (const std::string& note : report.notes) text += "  " + note + "\n";
  }
  // Appended as it stands, with no line feed added, so the text should bring its own, as that of
  // newickText() does.
  text += "\nNewick:\n" + report.newick;
  return text;
}

}  // namespace velmora::trees
