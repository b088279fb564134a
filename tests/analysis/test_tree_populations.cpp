// SPDX-License-Identifier: GPL-3.0-or-later
// Trees of populations: Nei's distances against their formulas in R (and
// adegenet there), pairwise Phi_PT against velmora-amova --pairwise's CSV,
// the trees of phangorn::upgma and ape::nj on the same matrices (kept and
// with --negative zero), replicates that fall back on the whole data, the
// replicates' read-back distances, support on any thread count, the text
// and Newick, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "analysis/diversity/nei_distances.h"
#include "analysis/jobs/phi_pt_replicates.h"
#include "analysis/jobs/run_input.h"
#include "analysis/jobs/tree_job.h"
#include "analysis/trees/cophenetic.h"
#include "analysis/trees/marker_distances.h"
#include "analysis/trees/population_distances.h"
#include "support/temporary_directory.h"
#include "support/test_support.h"
#include "tree_test_support.h"

namespace velmora::jobs {
namespace {

using testing::TemporaryDirectory;
using testing::writeFile;
using trees::PopulationDistance;
using trees::testing::expectedLines;
using trees::testing::leafSetTexts;
using trees::testing::treeDataDir;

// A distance of the R figures and the request that asks for it.
struct DistanceCase {
  const char* name;  // as tree_expected.tsv names it
  PopulationDistance distance;
  diversity::Ploidy ploidy;
  trees::TreeMeasure measure;  // of Phi_PT
};

// The order matters: tests below pick entries by position, 2 for Nei's 1978 distance of diploids
// and 4 for Phi_PT on the Excoffier distances. The measure in the Nei rows has no effect on
// distancesOf, which reads it only for Phi_PT.
const DistanceCase distanceCases[] = {
    {"nei1972-diploid", PopulationDistance::nei1972, diversity::Ploidy::diploid, trees::TreeMeasure::excoffier},
    {"nei1972-haploid", PopulationDistance::nei1972, diversity::Ploidy::haploid, trees::TreeMeasure::excoffier},
    {"nei1978-diploid", PopulationDistance::nei1978, diversity::Ploidy::diploid, trees::TreeMeasure::excoffier},
    {"nei1978-haploid", PopulationDistance::nei1978, diversity::Ploidy::haploid, trees::TreeMeasure::excoffier},
    {"phi-excoffier", PopulationDistance::phiPT, diversity::Ploidy::diploid, trees::TreeMeasure::excoffier},
    {"phi-huff", PopulationDistance::phiPT, diversity::Ploidy::diploid, trees::TreeMeasure::huff},
    {"phi-simple-matching", PopulationDistance::phiPT, diversity::Ploidy::diploid, trees::TreeMeasure::simpleMatching},
};

// Leaves the method, the treatment of negative values, the replicates and the outgroup at their
// defaults; each test sets those it needs.
TreeRequest populationRequest(const DistanceCase& c) {
  TreeRequest request;
  request.source.dataFilePath = treeDataDir + "/populations.dat";
  request.leaves = trees::LeafKind::populations;
  request.populationDistance = c.distance;
  request.ploidy = c.ploidy;
  request.measure = c.measure;
  return request;
}

// The populations of populations.dat with individuals: 1..5, 7, 8, 9.
const std::vector<int32_t> leafPopulations = {1, 2, 3, 4, 5, 7, 8, 9};

// Returns the distances of `c` between the populations of populations.dat, as the tree job makes them.
trees::DistanceMatrix distancesOf(const DistanceCase& c) {
  // Two routes lead to a matrix with the same leaf order: Nei's distances come from band counts
  // for each population, Phi_PT from the distances between fingerprints of a run. Building it from
  // the parts, without runTreeJob, lets the distances be compared before any tree is made from
  // them.
  const PreparedDataSet prepared = trees::testing::readTreeDataSet("populations.dat");
  if (c.distance != PopulationDistance::phiPT) {
    const std::vector<diversity::Group> groups = diversity::groupIndividuals(
        prepared.dataSet, prepared.fingerprints, diversity::GroupBy::population, nullptr);
    const diversity::BandCounts counts = diversity::countBands(prepared.fingerprints, groups, AnalysisControl{});
    std::vector<std::size_t> leafGroups;
    // The groups are indexed by population number less one and include the empty population 6.
    // Leaf 5 (from 0) is therefore population 7 and group 6; taking the leaf index as the group
    // index would go wrong from there on.
    for (int32_t population : leafPopulations) leafGroups.push_back(static_cast<std::size_t>(population - 1));
    return trees::neiMatrix(diversity::neiDistances(counts, c.ploidy, AnalysisControl{}), leafGroups, c.distance);
  }
  // Phi_PT accepts three measures, and the last branch takes whatever is neither excoffier nor
  // huff. That is enough for distanceCases, whose only other measure is simple matching.
  const DistanceMeasure measure = c.measure == trees::TreeMeasure::excoffier ? DistanceMeasure::excoffier
                                  : c.measure == trees::TreeMeasure::huff    ? DistanceMeasure::huff
                                                                             : DistanceMeasure::simpleMatching;
  const amova::AmovaInput run = runInMemory(prepared.fingerprints, prepared.dataSet.layout, measure, AnalysisControl{});
  const amova::PairwiseResult pairwise = amova::pairwisePhiPT(run.design, {&run.distances, nullptr}, {0, 1}, AnalysisControl{});
  // The pairwise result lists only populations with individuals. Checking its order here ties
  // matrix index 5 to population 7, as on the Nei route, so that both can be compared with the
  // same expected lines.
  EXPECT_EQ(pairwise.populations, leafPopulations);
  trees::DistanceMatrix matrix(static_cast<int32_t>(pairwise.populations.size()));
  trees::fillPhiDistances(pairwise, nullptr, matrix);
  return matrix;
}

TEST(PopulationTrees, DistancesEqualThoseOfRAndOfVelmoraAmova) {
  for (const DistanceCase& c : distanceCases) {
    SCOPED_TRACE(c.name);
    const trees::DistanceMatrix matrix = distancesOf(c);
    int32_t compared = 0;
    for (const auto& line : expectedLines("popdistance", "populations")) {
      if (line[0] != c.name) continue;
      const double expected = std::stod(line[3]);
      // The expected lines count leaves from 1 and the matrix from 0. These are positions among
      // the eight leaves, not population numbers: 6 stands for population 7.
      const double ours = matrix.at(std::stoi(line[1]) - 1, std::stoi(line[2]) - 1);
      if (c.distance == PopulationDistance::phiPT) {
        EXPECT_EQ(ours, expected) << line[1] << "," << line[2];  // the CSV's text reads back to the very double
      } else {
        // The tolerance is purely relative, so small distances are held to the same number of
        // digits as large ones.
        EXPECT_NEAR(ours, expected, 1e-12 * std::fabs(expected)) << line[1] << "," << line[2];
      }
      ++compared;
    }
    // Eight leaves make 8 * 7 / 2 = 28 pairs. Without this count, a case whose name matched no
    // expected line would pass with nothing compared.
    EXPECT_EQ(compared, 28);
  }
}

TEST(PopulationTrees, TreesEqualThoseOfR) {
  for (const DistanceCase& c : distanceCases) {
    for (const bool zero : {false, true}) {
      // The figures with negative distances set to zero are filed under the same name with a
      // suffix, for example "phi-huff-zero".
      const std::string set = std::string(c.name) + (zero ? "-zero" : "");
      for (const auto& [method, methodName] :
           {std::pair{trees::TreeMethod::upgma, "upgma"}, std::pair{trees::TreeMethod::neighbourJoining, "nj"}}) {
        // A set, because the order in which the two programs list their groups of leaves does not
        // matter; only the groups themselves must agree.
        std::set<std::string> expectedSplits;
        for (const auto& line : expectedLines("popsplit", set)) {
          if (line[0] == methodName) expectedSplits.insert(line[1]);
        }
        // R writes the trees with --negative zero only where some distance is negative.
        if (zero && expectedSplits.empty()) continue;
        SCOPED_TRACE(set + " " + methodName);
        TreeRequest request = populationRequest(c);
        request.method = method;
        request.negative = zero ? trees::NegativeLengths::zero : trees::NegativeLengths::keep;
        const TreeResults results = runTreeJob(request, AnalysisControl{});
        const trees::Tree& tree = results.report.tree;
        // The flag is set for neighbour joining, whose tree has no root here because no outgroup
        // is given; the UPGMA tree is rooted.
        EXPECT_EQ(leafSetTexts(tree, method == trees::TreeMethod::neighbourJoining), expectedSplits);
        // Nei's 1972 distance cannot fall below 0, since J_XY is at most sqrt(J_X J_Y). The
        // unbiased terms of 1978 make J_X and J_Y smaller, and Phi_PT can be negative too, so
        // those cases must report some. The count is still above 0 when the values are set to
        // zero.
        EXPECT_EQ(results.report.negativeDistances > 0, c.distance != PopulationDistance::nei1972);
        // The path lengths between leaves depend on the shape and on the branch lengths together,
        // so they catch a wrong length that the comparison of splits cannot see.
        const trees::DistanceMatrix patristic = trees::patristicDistances(tree);
        int32_t compared = 0;
        for (const auto& line : expectedLines("poppatristic", set)) {
          if (line[0] != methodName) continue;
          const double value = std::stod(line[3]);
          // Looser than the check of the distances themselves, as path lengths are sums and
          // differences built up over the joining steps.
          EXPECT_NEAR(patristic.at(std::stoi(line[1]) - 1, std::stoi(line[2]) - 1), value, 1e-9 * std::fabs(value))
              << line[1] << "," << line[2];
          ++compared;
        }
        EXPECT_EQ(compared, 28);
        for (const auto& line : expectedLines("popcophenetic", set)) {
          // These lines hold a method and its correlation, not a pair of leaves, so the value is
          // in field 1.
          if (line[0] == methodName) {
            EXPECT_NEAR(results.report.copheneticR, std::stod(line[1]), 1e-9);
          }
        }
      }
    }
  }
}

TEST(PopulationTrees, SupportDoesNotDependOnTheThreadCount) {
  // One case for each way of making replicates: entry 2 resamples loci for Nei's distance, entry 4
  // resamples markers for Phi_PT.
  for (const DistanceCase& c : {distanceCases[2], distanceCases[4]}) {
    for (trees::TreeMethod method : {trees::TreeMethod::upgma, trees::TreeMethod::neighbourJoining}) {
      SCOPED_TRACE(std::string(c.name) + (method == trees::TreeMethod::upgma ? " upgma" : " nj"));
      TreeRequest request = populationRequest(c);
      request.method = method;
      request.replicates = 60;
      request.seed = 5;
      const TreeResults one = runTreeJob(request, AnalysisControl{1, {}, {}});
      // Comparing the whole text covers the support values, the branch lengths and the Newick line
      // at once.
      EXPECT_EQ(runTreeJob(request, AnalysisControl{2, {}, {}}).text, one.text);
      EXPECT_EQ(runTreeJob(request, AnalysisControl{16, {}, {}}).text, one.text);
      int32_t supported = 0;
      // A negative support marks a node that has none, so only nodes with a value from 0 up are
      // counted.
      for (const trees::TreeNode& node : one.report.tree.nodes) supported += node.support >= 0 ? 1 : 0;
      // Guards against texts that agree because no support was computed. A fully resolved tree of
      // 8 leaves has 5 inner branches when unrooted and 6 groups below the root when rooted, so 4
      // is within reach of both methods.
      EXPECT_GE(supported, 4);
      request.seed = 6;
      // Another seed must show in the Newick line; otherwise the seed would not be reaching the
      // replicates.
      EXPECT_NE(runTreeJob(request, AnalysisControl{16, {}, {}}).report.newick, one.report.newick);
    }
  }
}

TEST(PopulationTrees, TheTextAndNewickNameThePopulations) {
  TreeRequest request = populationRequest(distanceCases[4]);
  request.method = trees::TreeMethod::neighbourJoining;
  request.outgroup = "pop1";
  TreeResults results = runTreeJob(request, AnalysisControl{});
  const std::string& text = results.text;
  // In the leaf table the first column is the position and the third the population number. They
  // part after the empty population 6, so leaf 6 is pop7.
  for (const char* words :
       {"Dendrogram of 8 populations\n",
        "Distance: pairwise Phi_PT, as velmora-amova --pairwise computes it on the Excoffier et al. (1992) distances of "
        "a run, with the values its distance file gives back (100 markers)\n",
        "Negative distances: 1 pair, kept as computed\n", "rooted on the branch to pop1\n",
        "  leaf  label  population  individuals\n     1  pop1            1           10\n",
        "     6  pop7            7           11\n", "population 6 has no individuals and is no leaf\n"}) {
    EXPECT_NE(text.find(words), std::string::npos) << words;
  }
  // rfind with position 0 only matches at the start, so this asks that the line begin with the
  // outgroup, the first child of the root.
  EXPECT_EQ(results.report.newick.rfind("(pop1:", 0), 0u) << results.report.newick;
  EXPECT_NE(results.report.newick.find("pop9:"), std::string::npos);

  // The same request goes on with a labels file, so the method and ploidy set above still hold.
  // The file renames pop1 to Oak Hill, and the outgroup has to follow, since leaves are found by
  // their label.
  request.source.labelsPath = treeDataDir + "/populations.labels.csv";
  request.outgroup = "Oak Hill";
  request.populationDistance = PopulationDistance::nei1978;
  // The report must still say how many distances were negative, but now that they were set to 0
  // instead of kept.
  request.negative = trees::NegativeLengths::zero;
  results = runTreeJob(request, AnalysisControl{});
  for (const char* words : {"Distance: Nei's (1978) unbiased distance, -ln(J_XY/sqrt(J_X J_Y)) with J_X, J_Y unbiased "
                            "((2n j - 1)/(2n - 1) per locus), means over the loci scored in both of a pair; diploid, "
                            "q = sqrt(1 - b) (100 loci)\n",
                            "Negative distances: 1 pair, set to 0\n", "     1  Oak Hill             1           10\n",
                            "     3  St. Mary's           3           12\n",
                            "population 6 has no individuals and is no leaf\n"}) {
    EXPECT_NE(results.text.find(words), std::string::npos) << words;
  }
  const std::string& newick = results.report.newick;
  EXPECT_EQ(newick.rfind("('Oak Hill':", 0), 0u) << newick;
  // An apostrophe inside a quoted label is doubled, and a label with an underscore is quoted
  // because a bare one would read as a blank. Ash and Fir need no quotes and must not get them.
  for (const char* label : {"'St. Mary''s':", "'Low_Field':", "Ash:", "Fir:"}) {
    EXPECT_NE(newick.find(label), std::string::npos) << label;
  }
  // With negative values set to zero, no branch may be left below 0, whether it came from a
  // negative distance or from the joining itself.
  for (const trees::TreeNode& node : results.report.tree.nodes) EXPECT_GE(node.branchLength, 0.0);
}

TEST(PopulationTrees, AStopInAnyStageEndsTheJob) {
  struct Case {
    PopulationDistance distance;
    const char* stage;
  };
  // The two distances pass through different stages before the tree, so each is stopped in its own
  // preparation. Both are stopped in the bootstrap as well, because their replicates are computed
  // differently.
  for (const Case& c : {Case{PopulationDistance::nei1978, "counting bands"}, Case{PopulationDistance::nei1978, "Nei's distances"},
                        Case{PopulationDistance::phiPT, "distances"}, Case{PopulationDistance::phiPT, "preparing the pairs"},
                        Case{PopulationDistance::phiPT, "neighbour joining"}, Case{PopulationDistance::phiPT, "bootstrap"},
                        Case{PopulationDistance::nei1978, "bootstrap"},
                        Case{PopulationDistance::nei1978, "cophenetic correlation"}}) {
    SCOPED_TRACE(c.stage);
    // Entry 4 is a Phi_PT case and entry 2 a Nei 1978 case, matching the distance of the stage.
    TreeRequest request = populationRequest(distanceCases[c.distance == PopulationDistance::phiPT ? 4 : 2]);
    request.method = trees::TreeMethod::neighbourJoining;
    request.replicates = 50;
    std::stop_source stop;
    std::vector<std::string> stages;
    AnalysisControl control{2, stop.get_token(), [&](const std::string& now, int64_t, int64_t) {
                              if (stages.empty() || stages.back() != now) stages.push_back(now);
                              // Asking again for a stop already requested has no effect, so
                              // repeated progress from the same stage does no harm.
                              if (now == c.stage) stop.request_stop();
                            }};
    EXPECT_THROW(runTreeJob(request, control), AnalysisCancelled);
    // Calling back() on an empty vector is undefined, so the test ends here if no stage was ever
    // reported.
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.back(), c.stage);
  }
}

TEST(PopulationTrees, RefusalsSayWhy) {
  struct Case {
    const char* name;
    const char* data;
    const char* labels;  // rows of a labels file, or null
    // Runs after the files and the common options are set, so a case only states how it departs
    // from a plain request for populations.
    void (*change)(TreeRequest&);
    const char* words;
  };
  // Each data text gives the numbers of individuals and markers, then the codes for present and
  // absent, then a row per individual that starts with its population. In the second case the
  // populations are 1 and 3: population 2 is empty and does not count, so two leaves remain. Cases
  // that set no distance get Nei's of 1978.
  const Case cases[] = {
      {"one population", "3 2\n1 0\n1 1 0\n1 0 1\n1 1 1\n", nullptr, [](TreeRequest&) {},
       "UPGMA needs at least 2 leaves; the data set has 1 population with individuals"},
      {"two for NJ", "4 2\n1 0\n1 1 0\n1 0 1\n3 1 1\n3 0 0\n", nullptr,
       [](TreeRequest& r) { r.method = trees::TreeMethod::neighbourJoining; },
       "neighbour joining needs at least 3 leaves; the data set has 2 populations with individuals"},
      {"shared name as outgroup", "6 2\n1 0\n1 1 0\n1 0 1\n2 1 1\n2 0 0\n3 1 0\n3 0 0\n",
       "1,a,north,1,,1\n2,b,north,1,,1\n3,c,north,2,,1\n4,d,north,2,,1\n5,e,south,3,,1\n6,f,south,3,,1\n",
       [](TreeRequest& r) {
         // Populations 1 and 2 are both called north and become north_pop1 and north_pop2, so the
         // bare name fits neither leaf. The method is changed first because an outgroup needs
         // neighbour joining.
         r.method = trees::TreeMethod::neighbourJoining;
         r.outgroup = "north";
       },
       "no leaf is labelled 'north'; the populations of that name are north_pop1 north_pop2"},
      {"Phi_PT of single individuals", "2 2\n1 0\n1 1 0\n2 0 1\n", nullptr,
       [](TreeRequest& r) {
         // Two individuals in two populations leave 2 - 2 = 0 degrees of freedom within
         // populations, so there is no variance within to set the variance among against.
         r.populationDistance = PopulationDistance::phiPT;
         // A measure that Phi_PT accepts, so that the refusal is about the pair of populations and
         // not about the measure.
         r.measure = defaultPhiMeasure;
       },
       "populations pop1 and pop2 have no Phi_PT"},
      {"Phi_PT on Jaccard", "4 2\n1 0\n1 1 0\n1 0 1\n2 1 1\n2 0 0\n", nullptr,
       [](TreeRequest& r) {
         r.populationDistance = PopulationDistance::phiPT;
         // With two individuals in each population the data would do; only the measure stands in
         // the way.
         r.measure = trees::TreeMeasure::jaccard;
       },
       "Phi_PT is computed on a run's distances: excoffier, huff or simple-matching, not jaccard"},
      {"a single haploid individual", "3 2\n1 0\n1 1 0\n2 0 1\n2 1 1\n", nullptr,
       [](TreeRequest& r) { r.ploidy = diversity::Ploidy::haploid; },
       "populations pop1 and pop2 have no Nei (1978) distance: one of them has a single haploid individual"},
      {"no allele shared", "4 2\n1 0\n1 1 1\n1 1 1\n2 0 0\n2 0 0\n", nullptr,
       [](TreeRequest& r) {
         // Every band is present in population 1 and absent in population 2, so J_XY is 1 * 0 + 0
         // * 1 = 0 at both loci. The identity is 0, and -ln 0 is infinite, which no tree can be
         // built on.
         r.populationDistance = PopulationDistance::nei1972;
         r.ploidy = diversity::Ploidy::haploid;
       },
       "populations pop1 and pop2 share no allele at any locus (identity 0), so their distance is infinite"},
      {"no locus in common", "4 4\n1 0\n1 1 0 9 9\n1 0 1 9 9\n2 9 9 1 0\n2 9 9 0 0\n", nullptr,
       [](TreeRequest& r) { r.source.missingData = {9, 100, 100}; },
       "populations pop1 and pop2 share no scored locus, so they have no distance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so a labels file written for one is not there for the next.
    TemporaryDirectory directory;
    writeFile(directory.file("data.dat"), c.data);
    TreeRequest request;
    request.source.dataFilePath = directory.file("data.dat");
    request.leaves = trees::LeafKind::populations;
    // Without a labels file the leaves are called pop and the population number, which is what the
    // expected words of those cases use.
    if (c.labels != nullptr) {
      writeFile(directory.file("labels.csv"), std::string(labelsHeader) + "\n" + c.labels);
      request.source.labelsPath = directory.file("labels.csv");
    }
    c.change(request);
    try {
      runTreeJob(request, AnalysisControl{});
      ADD_FAILURE() << "no refusal";
    } catch (const AnalysisRefused& refusal) {
      // Only part of the message is compared, so text around the fragment may change without
      // breaking the case.
      EXPECT_NE(std::string(refusal.what()).find(c.words), std::string::npos) << refusal.what();
    }
  }
}

TEST(PopulationTrees, AReplicatesPairWithoutADistanceTakesTheWholeDatas) {
  // Groups 0 and 1 share only locus 0, 0 and 2 only locus 1, 1 and 2 only
  // locus 2, where one has every band and the other none (identity 0).
  diversity::BandCounts counts;
  counts.groups = {1, 2, 3};
  counts.individuals = {4, 4, 4};
  counts.locusCount = 3;
  // One row of three loci after the other for each group: group 0 is scored at loci 0 and 1, group
  // 1 at 0 and 2, group 2 at 1 and 2. The present counts below have the same layout, and none may
  // exceed the scored count in its place.
  counts.scored = {4, 4, 0, 4, 0, 4, 0, 4, 4};
  counts.present = {1, 3, 0, 3, 0, 0, 0, 1, 4};
  trees::DistanceMatrix whole(3);
  // Made-up distances for the whole data, each different, so that a value in the result tells
  // which pair it was copied from.
  whole.at(1, 0) = 7;
  whole.at(2, 0) = 8;
  whole.at(2, 1) = 9;
  const std::vector<std::size_t> groups = {0, 1, 2};
  trees::DistanceMatrix matrix(3);
  // Locus 0 is not drawn, locus 1 comes twice and locus 2 once. Groups 0 and 1 then share nothing,
  // and groups 1 and 2 have identity 0; both pairs fall back on the whole matrix.
  trees::fillNeiDistances(trees::resampleLoci(counts, {1, 1, 2}), groups, PopulationDistance::nei1972,
                          diversity::Ploidy::diploid, whole, matrix);
  EXPECT_EQ(matrix.at(1, 0), 7.0);
  // Computed from locus 1 alone: bands in 3 of 4 and 1 of 4 individuals give q = 0.5 and 0.866.
  // J_XY is 0.5, J_X 0.5 and J_Y about 0.768, so the distance is -ln(0.5 / 0.620), about 0.21.
  // Drawing the locus twice does not change these means.
  EXPECT_NE(matrix.at(2, 0), 8.0);
  EXPECT_TRUE(std::isfinite(matrix.at(2, 0)));
  EXPECT_EQ(matrix.at(2, 1), 9.0);
  // The sample's columns are the loci drawn.
  const diversity::BandCounts sample = trees::resampleLoci(counts, {2, 0});
  EXPECT_EQ(sample.locusCount, 2);
  // Column 0 of the sample is locus 2, where group 2 has all 4 bands. The arguments are the group
  // and then the column of the sample, not the locus of the original data.
  EXPECT_EQ(sample.presentAt(2, 0), 4);
  // Column 1 is locus 0, at which all 4 individuals of group 1 are scored.
  EXPECT_EQ(sample.scoredAt(1, 1), 4);
}

TEST(PopulationTrees, ReplicatesReadTheirDistancesBackAsARunWould) {
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing" : "complete");
    const PreparedDataSet prepared = trees::testing::readTreeDataSet(missing ? "missing.dat" : "populations.dat", missing);
    for (DistanceMeasure measure : {DistanceMeasure::excoffier, DistanceMeasure::huff, DistanceMeasure::simpleMatching}) {
      const amova::AmovaInput run = runInMemory(prepared.fingerprints, prepared.dataSet.layout, measure, AnalysisControl{});
      // Built once from the whole run and then asked for any number of column samples; phiOf takes
      // the drawn markers, counted from 0, and repeats are allowed.
      const PhiPtReplicates replicates(prepared.fingerprints, run, measure);
      const int32_t markers = prepared.fingerprints.markerCount();
      // All markers once: the whole run's Phi_PT to the bit.
      std::vector<int32_t> columns(static_cast<std::size_t>(markers));
      // The identity sample, which draws each marker once in its own place. Any difference from
      // the whole run then comes from the way a replicate is computed and not from the draw.
      for (int32_t k = 0; k < markers; ++k) columns[static_cast<std::size_t>(k)] = k;
      const amova::PairwiseResult whole = amova::pairwisePhiPT(run.design, {&run.distances, nullptr}, {0, 1}, AnalysisControl{});
      const amova::PairwiseResult same = replicates.phiOf(columns);
      // Asserted before the loop, since same.pairs is indexed up to the length of whole.pairs.
      ASSERT_EQ(same.pairs.size(), whole.pairs.size());
      // Compared exactly, not within a tolerance: a replicate's distances go through the same
      // rounding as those a run writes and reads back.
      for (std::size_t k = 0; k < whole.pairs.size(); ++k) EXPECT_EQ(same.pairs[k].phiPT, whole.pairs[k].phiPT);
      // Markers drawn: the run of the drawn rows, its distances read back,
      // where every pair of fingerprints shares a scored marker.
      for (int32_t k = 0; k < markers; ++k) columns[static_cast<std::size_t>(k)] = (k * k + 3) % markers;
      // Only the rows are replaced in the copy. Which individual belongs to which fingerprint
      // stays as in the whole data, even if two fingerprints become alike in the drawn markers.
      FingerprintTable drawn = prepared.fingerprints;
      drawn.rows = trees::resampleMarkers(prepared.fingerprints.rows, columns);
      const amova::AmovaInput drawnRun = runInMemory(drawn, prepared.dataSet.layout, measure, AnalysisControl{});
      const amova::PairwiseResult expected =
          amova::pairwisePhiPT(run.design, {&drawnRun.distances, nullptr}, {0, 1}, AnalysisControl{});
      const amova::PairwiseResult replicate = replicates.phiOf(columns);
      for (std::size_t k = 0; k < expected.pairs.size(); ++k) {
        EXPECT_EQ(replicate.pairs[k].phiPT, expected.pairs[k].phiPT);
      }
    }
  }
}

TEST(PopulationTrees, AReplicatesFingerprintsWithoutAScoredMarkerInCommonTakeTheRunsDistance) {
  // Individuals 1 and 3 are scored at markers 1 and 2 only, 2 and 4 at all:
  // markers drawn among 3 and 4 leave 1 and 3 nothing in common with anyone.
  TemporaryDirectory directory;
  writeFile(directory.file("data.dat"), "4 4\n1 0\n1 1 0 9 9\n1 0 1 1 1\n2 0 1 9 9\n2 1 1 0 1\n");
  DataSetSource source;
  source.dataFilePath = directory.file("data.dat");
  // Individuals 1 and 3 miss 2 of 4 states each. The limits of 100 keep them in, which the test
  // depends on.
  source.missingData = {9, 100, 100};
  const PreparedDataSet prepared = prepareDataSet(source, AnalysisControl{});
  const amova::AmovaInput run =
      runInMemory(prepared.fingerprints, prepared.dataSet.layout, DistanceMeasure::excoffier, AnalysisControl{});
  const PhiPtReplicates replicates(prepared.fingerprints, run, DistanceMeasure::excoffier);
  // Counted from 0, so these are markers 3, 4, 4 and 3. Individuals 1 and 3 are scored at neither,
  // and so five of the six pairs have nothing to compare; only individuals 2 and 4 get a new
  // distance.
  const std::vector<int32_t> columns = {2, 3, 3, 2};
  // By hand: the drawn distances, with the pair (1, 3) from the whole run.
  FingerprintTable drawn = prepared.fingerprints;
  drawn.rows = trees::resampleMarkers(prepared.fingerprints.rows, columns);
  amova::DistanceTriangle distances(4);
  // Row b of the triangle holds the distances to the fingerprints before it, so b starts at 1 and
  // a stays below b.
  for (int32_t b = 1; b < 4; ++b) {
    for (int32_t a = 0; a < b; ++a) {
      // The rows are numbered from 1 here, while the triangle counts from 0.
      trees::PairCounts counts = trees::countPair(drawn.rows, a + 1, b + 1);
      // The distance of the run is taken as it is, having been through the read-back already. A
      // newly computed one is narrowed to float and read back first; left as a double, it could
      // differ in its last digits and break the exact comparison below.
      distances.row(b)[a] = counts.compared == 0 ? run.distances.row(b)[a]
                                                 : readBackDistance(static_cast<float>(
                                                       trees::distanceOf(trees::TreeMeasure::excoffier, counts, 4)));
    }
  }
  const amova::PairwiseResult expected = amova::pairwisePhiPT(run.design, {&distances, nullptr}, {0, 1}, AnalysisControl{});
  const amova::PairwiseResult replicate = replicates.phiOf(columns);
  // Two populations make a single pair, and the lines below read it by index.
  ASSERT_EQ(replicate.pairs.size(), 1u);
  // Needed beside the comparison, because two infinite values would compare as equal. The
  // distances taken from the run must lead to an actual number.
  EXPECT_TRUE(std::isfinite(replicate.pairs[0].phiPT));
  EXPECT_EQ(replicate.pairs[0].phiPT, expected.pairs[0].phiPT);
}

}  // namespace
}  // namespace velmora::jobs
