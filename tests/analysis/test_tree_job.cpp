// SPDX-License-Identifier: GPL-3.0-or-later
// The tree job: leaves and their labels (labels file, r + record, _r + record
// for a shared label, f + number for fingerprints), the missing-data filter
// applied before (left-out records are no leaves), the outgroup, the notes,
// refusals, and the report with its Newick line.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/jobs/tree_job.h"
#include "support/temporary_directory.h"
#include "support/test_support.h"
#include "tree_test_support.h"

namespace velmora::jobs {
namespace {

using testing::TemporaryDirectory;
using testing::writeFile;
using trees::testing::treeDataDir;

// Five individuals of two populations, six markers; individual 3 misses
// every state but the last (code 9), which individual 2 misses, and
// individuals 4 and 5 are alike.
const char* const smallData =
    "5 6\n1 0\n"
    "1 1 1 0 0 1 0\n"
    "1 1 0 0 1 1 9\n"
    "1 9 9 9 9 9 1\n"
    "2 0 0 1 1 0 1\n"
    "2 0 0 1 1 0 1\n";

// Keeps the directory together with the request whose paths point into it, so a set has to live
// until runTreeJob has read its files. The constructor leaves every other option at the request's
// default, and a test changes only what it is about.
struct SmallSet {
  TemporaryDirectory directory;
  TreeRequest request;
  SmallSet() {
    writeFile(directory.file("small.dat"), smallData);
    request.source.dataFilePath = directory.file("small.dat");
    // The last field limits an individual's share of missing states: individual 3 misses 5 of 6,
    // about 83 %, and goes, while individual 2 misses 1 of 6, about 17 %, and stays. Raising it to
    // 100, as a refusal case below does, brings individual 3 back as a leaf.
    request.source.missingData = {9, 100, 50};  // individual 3 is left out
  }
  // Takes rows without the header, which is put in front here. A row starts with the record
  // number, its label, and the name and number of its population.
  void withLabels(const std::string& rows) {
    writeFile(directory.file("labels.csv"), std::string(labelsHeader) + "\n" + rows);
    request.source.labelsPath = directory.file("labels.csv");
  }
};

// Keeps the order of the report's leaves, so comparing the result checks the order as well as the
// names.
std::vector<std::string> labelsOf(const TreeResults& results) {
  std::vector<std::string> labels;
  for (const trees::TreeLeaf& leaf : results.report.leaves) labels.push_back(leaf.label);
  return labels;
}

TEST(TreeJob, LeavesAreNamedByLabelsOrRecords) {
  SmallSet set;
  TreeResults results = runTreeJob(set.request, AnalysisControl{});
  // Numbers are those of the records in the file, not of the leaves kept, so r3 is a gap rather
  // than being closed up.
  EXPECT_EQ(labelsOf(results), (std::vector<std::string>{"r1", "r2", "r4", "r5"}));
  EXPECT_EQ(results.report.leaves[2].number, 4);
  EXPECT_EQ(results.report.leaves[2].populations, (std::vector<int32_t>{2}));
  // Records 4 and 5 share "twin", so each gets its record number appended; the other labels are
  // unique and stay as written. The row of record 3 names an individual that the filter leaves
  // out, and its label x must not turn up among the leaves.
  set.withLabels("1,oak 1,north,1,,1\n2,oak_2,north,1,,1\n3,x,north,1,,1\n4,twin,south,2,,1\n5,twin,south,2,,1\n");
  results = runTreeJob(set.request, AnalysisControl{});
  EXPECT_EQ(labelsOf(results), (std::vector<std::string>{"oak 1", "oak_2", "twin_r4", "twin_r5"}));
  // A blank cannot stand in an unquoted Newick label, and an unquoted underscore reads as a blank,
  // so both kinds of label must be written in quotes.
  EXPECT_NE(results.report.newick.find("'oak 1':"), std::string::npos);
  EXPECT_NE(results.report.newick.find("'twin_r4':"), std::string::npos);
  EXPECT_NE(results.text.find("  1 (north)"), std::string::npos);
}

TEST(TreeJob, FingerprintsAreLeavesWithTheirIndividuals) {
  SmallSet set;
  set.request.leaves = trees::LeafKind::fingerprints;
  const TreeResults results = runTreeJob(set.request, AnalysisControl{});
  EXPECT_EQ(labelsOf(results), (std::vector<std::string>{"f1", "f2", "f3"}));
  // Individuals 4 and 5 have the same six states and collapse into f3. Together with r1 and r2
  // that makes three leaves for four individuals.
  EXPECT_EQ(results.report.leaves[2].individuals, 2);
  EXPECT_NE(results.text.find("Dendrogram of 3 fingerprints"), std::string::npos);
}

TEST(TreeJob, OutgroupRootsTheJoiningTree) {
  SmallSet set;
  set.request.method = trees::TreeMethod::neighbourJoining;
  set.request.outgroup = "r5";
  const TreeResults results = runTreeJob(set.request, AnalysisControl{});
  EXPECT_TRUE(results.report.tree.rooted);
  const trees::TreeNode& root = results.report.tree.nodes[static_cast<std::size_t>(results.report.tree.root)];
  // Without an outgroup the joining tree ends in a trichotomy. Rooting it on the branch to r5 puts
  // a new node on that branch, with r5 on one side and the rest of the tree on the other.
  EXPECT_EQ(root.children.size(), 2u);
  // Leaves come first among the nodes, in leaf order: r1, r2, r4 and r5 are nodes 0 to 3, so child
  // 3 is the outgroup itself.
  EXPECT_NE(std::find(root.children.begin(), root.children.end(), 3), root.children.end());
  EXPECT_NE(results.text.find("rooted on the branch to r5"), std::string::npos);
}

TEST(TreeJob, RefusalsSayWhy) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and must reach
    // everything through the set they are given.
    void (*change)(SmallSet&);
    const char* words;
  };
  // A request starts out with UPGMA, so the cases about finding an outgroup label switch to
  // neighbour joining first; otherwise the refusal of any outgroup with UPGMA would be the one to
  // expect.
  const Case cases[] = {
      {"unknown outgroup", [](SmallSet& s) { s.request.method = trees::TreeMethod::neighbourJoining; s.request.outgroup = "r9"; },
       "no leaf is labelled 'r9'"},
      {"shared label as outgroup",
       [](SmallSet& s) {
         s.withLabels("1,a,p,1,,1\n2,b,p,1,,1\n3,c,p,1,,1\n4,twin,q,2,,1\n5,twin,q,2,,1\n");
         s.request.method = trees::TreeMethod::neighbourJoining;
         s.request.outgroup = "twin";
       },
       "the individuals of that label are twin_r4 twin_r5"},
      {"outgroup with UPGMA", [](SmallSet& s) { s.request.outgroup = "r1"; }, "an outgroup roots a neighbour-joining tree"},
      {"no common marker", [](SmallSet& s) { s.request.source.missingData = {9, 100, 100}; },
       "leaves r2 and r3 share no scored marker"},
      {"two fingerprints for NJ",
       [](SmallSet& s) {
         // Replaces the five individuals by three, of which the first two are alike: enough
         // individuals for neighbour joining, but only two fingerprints. The count that matters is
         // that of the leaves.
         writeFile(s.directory.file("small.dat"), "3 2\n1 0\n1 1 0\n1 1 0\n2 0 1\n");
         s.request.source.missingData = {};
         s.request.leaves = trees::LeafKind::fingerprints;
         s.request.method = trees::TreeMethod::neighbourJoining;
       },
       "neighbour joining needs at least 3 leaves; the data set has 2 fingerprints"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh set for each case keeps changed files and options from reaching the next one.
    SmallSet set;
    c.change(set);
    // Caught by hand instead of with EXPECT_THROW because the wording is checked too. An exception
    // of another type is not caught here and fails the test.
    try {
      runTreeJob(set.request, AnalysisControl{});
      ADD_FAILURE() << "no refusal";
    } catch (const AnalysisRefused& refusal) {
      EXPECT_NE(std::string(refusal.what()).find(c.words), std::string::npos) << refusal.what();
    }
  }
}

TEST(TreeJob, TheReportNamesItsChoicesAndNotes) {
  TreeRequest request;
  request.source.dataFilePath = treeDataDir + "/missing.dat";
  request.source.missingData = {9, 100, 100};
  request.method = trees::TreeMethod::neighbourJoining;
  request.measure = trees::TreeMeasure::dice;
  request.replicates = 20;
  request.seed = 7;
  request.negative = trees::NegativeLengths::zero;
  const TreeResults results = runTreeJob(request, AnalysisControl{2, {}, {}});
  const std::string& text = results.text;
  for (const char* words : {"Dendrogram of 12 individuals", "Distance: Dice, 1 - 2a/(2a + b + c)",
                            "neighbour joining", "unrooted, written from its basal trichotomy",
                            "Bootstrap: 20 replicates of the markers, seed 7", "Cophenetic correlation: 0.",
                            "1 pair of leaves has no marker present in either (a + b + c = 0)", "Newick:\n("}) {
    EXPECT_NE(text.find(words), std::string::npos) << words;
  }
  // The Newick text must be the very end of the report, with nothing after it.
  EXPECT_EQ(text.substr(text.size() - results.report.newick.size()), results.report.newick);
  for (const trees::TreeNode& node : results.report.tree.nodes) EXPECT_GE(node.branchLength, 0.0);
  // Replicates are drawn from the seed, not from the order in which threads finish, so 7 threads
  // must give the same text as 2.
  EXPECT_EQ(TreeResults(runTreeJob(request, AnalysisControl{7, {}, {}})).text, text);
}

TEST(TreeJob, AStopInAnyStageEndsTheJob) {
  for (const char* stage : {"reading the data set", "distances", "neighbour joining", "bootstrap", "cophenetic correlation"}) {
    SCOPED_TRACE(stage);
    TreeRequest request;
    request.source.dataFilePath = treeDataDir + "/structured.dat";
    request.method = trees::TreeMethod::neighbourJoining;
    // Replicates are asked for so that there is a bootstrap stage to stop in.
    request.replicates = 50;
    std::stop_source stop;
    std::vector<std::string> stages;
    AnalysisControl control{2, stop.get_token(), [&](const std::string& now, int64_t, int64_t) {
                              // Progress can come many times within one stage; only a change of
                              // name is recorded.
                              if (stages.empty() || stages.back() != now) stages.push_back(now);
                              if (now == stage) stop.request_stop();
                            }};
    EXPECT_THROW(runTreeJob(request, control), AnalysisCancelled);
    // The stage that was stopped must be the last one reported: no later stage may begin once the
    // stop is requested.
    EXPECT_EQ(stages.back(), stage);
  }
}

// Each reader returns an empty string when it accepts the word and the message otherwise. It
// writes its output argument only on success, so a refused word leaves the earlier choice in
// place.
TEST(TreeJob, OptionReadersRefuseInTheCommandLinesWords) {
  trees::LeafKind leaves = trees::LeafKind::fingerprints;
  EXPECT_EQ(readTreeLeaves("regions", leaves), "--of takes individuals, fingerprints or populations, not 'regions'");
  EXPECT_EQ(leaves, trees::LeafKind::fingerprints);
  EXPECT_EQ(readTreeLeaves("populations", leaves), "");
  EXPECT_EQ(leaves, trees::LeafKind::populations);
  trees::TreeMeasure measure{};
  EXPECT_EQ(readTreeMeasure("simple-matching", measure), "");
  EXPECT_EQ(measure, trees::TreeMeasure::simpleMatching);
  EXPECT_NE(readTreeMeasure("nei", measure).find("not 'nei'"), std::string::npos);
  // dice is a measure for trees of individuals but not for Phi_PT, so this reader takes a narrower
  // list. The measure still holds simpleMatching from the call above.
  EXPECT_EQ(readPhiMeasure("dice", measure),
            "--measure with --population-distance phi-pt takes excoffier, huff or simple-matching, not 'dice'");
  EXPECT_EQ(measure, trees::TreeMeasure::simpleMatching);
  EXPECT_EQ(readPhiMeasure("huff", measure), "");
  EXPECT_EQ(measure, trees::TreeMeasure::huff);
  trees::PopulationDistance distance = trees::PopulationDistance::phiPT;
  EXPECT_EQ(readPopulationDistance("nei1972", distance), "");
  EXPECT_EQ(distance, trees::PopulationDistance::nei1972);
  EXPECT_EQ(readPopulationDistance("nei", distance), "--population-distance takes nei1972, nei1978 or phi-pt, not 'nei'");
  diversity::Ploidy ploidy = diversity::Ploidy::diploid;
  EXPECT_EQ(readTreePloidy("haploid", ploidy), "");
  EXPECT_EQ(ploidy, diversity::Ploidy::haploid);
  EXPECT_EQ(readTreePloidy("tetraploid", ploidy), "--ploidy takes diploid or haploid, not 'tetraploid'");
  int64_t replicates = 5;
  // The upper bound is inclusive, so 1000001 is the first number refused.
  EXPECT_EQ(readReplicates("1000001", replicates), "--bootstrap takes a whole number from 0 to 1000000, not '1000001'");
  EXPECT_EQ(replicates, 5);
}

}  // namespace
}  // namespace velmora::jobs
