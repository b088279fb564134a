// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/tree_job.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "analysis/diversity/allele_frequencies.h"
#include "analysis/diversity/nei_distances.h"
#include "analysis/jobs/diversity_options.h"
#include "analysis/jobs/option_rules.h"
#include "analysis/jobs/phi_pt_replicates.h"
#include "analysis/jobs/run_input.h"
#include "analysis/report_text.h"
#include "analysis/trees/cophenetic.h"
#include "analysis/trees/marker_distances.h"
#include "analysis/trees/neighbour_joining.h"
#include "analysis/trees/newick_writer.h"
#include "analysis/trees/population_distances.h"
#include "analysis/trees/tree_splits.h"
#include "analysis/trees/upgma.h"
#include "prep/distances.h"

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
  // The map points at strings inside prepared.labels instead of copying them, so it must not
  // outlast `prepared`. It is keyed by record number, which is why the lookup below uses
  // leaf.number and not i.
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
    // Uses are counted on the label as first chosen, fallback labels included. The suffixes have
    // to wait for the second loop, because a label is known to be shared only once all leaves have
    // been seen.
    ++uses[leaf.label];
  }
  for (TreeLeaf& leaf : leaves) {
    // The count is looked up before the label changes. Records 4 and 9 both labelled A become A_r4
    // and A_r9, so neither keeps the bare A.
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
    // The count starts from zero here because the loop over the individuals below adds one for
    // each carrier.
    leaf.individuals = 0;
  }
  for (int32_t i = 1; i <= prepared.dataSet.individualCount; ++i) {
    // Two shifts meet in this line: fingerprintOf is read by individual from 0 but holds
    // fingerprint numbers from 1, and leaves are placed from 0. Individual 1 with fingerprint 3
    // therefore counts towards leaves[2].
    TreeLeaf& leaf = leaves[static_cast<std::size_t>(table.fingerprintOf[static_cast<std::size_t>(i - 1)] - 1)];
    ++leaf.individuals;
    const int32_t population = prepared.dataSet.populationNumberOf(i);
    // Several carriers may come from one population, so a population is added on its first carrier
    // and skipped afterwards.
    if (std::find(leaf.populations.begin(), leaf.populations.end(), population) == leaf.populations.end()) {
      leaf.populations.push_back(population);
    }
  }
  // The populations were added in the order of their carriers; sorting makes the list independent
  // of that order.
  for (TreeLeaf& leaf : leaves) std::sort(leaf.populations.begin(), leaf.populations.end());
  return leaves;
}

// The populations with individuals as leaves (leafGroups: their places
// among `groups`): labelled by name, or pop + number; a name two of them
// share gets _pop + the number on each. The others are named in a note.
std::vector<TreeLeaf> populationLeaves(const std::vector<diversity::Group>& groups,
                                       std::vector<std::size_t>& leafGroups, std::vector<std::string>& notes) {
  std::vector<TreeLeaf> leaves;
  std::map<std::string, int32_t> uses;
  std::vector<std::string> empty;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const diversity::Group& group = groups[g];
    // An empty population has no distances to others, so it is left out of the tree and kept for
    // the note.
    if (group.individuals == 0) {
      empty.push_back(std::to_string(group.number) + (group.name.empty() ? "" : " (" + group.name + ")"));
      continue;
    }
    TreeLeaf leaf;
    leaf.number = group.number;
    leaf.label = group.name.empty() ? numbered("pop", group.number) : group.name;
    leaf.individuals = static_cast<int32_t>(group.individuals);
    leaf.populations = {group.number};
    ++uses[leaf.label];
    leaves.push_back(std::move(leaf));
    // Pushed together with the leaf, so leaf k always stands for groups[leafGroups[k]]. With three
    // groups of which the second is empty, leafGroups is {0, 2}. The distance code relies on this
    // pairing.
    leafGroups.push_back(g);
  }
  for (TreeLeaf& leaf : leaves) {
    // As for individuals, all holders of a shared name are changed: two populations named North
    // with numbers 2 and 5 become North_pop2 and North_pop5.
    if (uses[leaf.label] > 1) leaf.label += numbered("_pop", leaf.number);
  }
  if (!empty.empty()) {
    std::string list;
    for (const std::string& population : empty) list += (list.empty() ? "" : ", ") + population;
    notes.push_back(empty.size() == 1 ? "population " + list + " has no individuals and is no leaf"
                                      : "populations " + list + " have no individuals and are no leaves");
  }
  return leaves;
}

// Returns the leaf labelled `label`. Throws AnalysisRefused naming what the user may mean.
int32_t outgroupLeaf(const std::vector<TreeLeaf>& leaves, LeafKind kind, const std::string& label) {
  // This is the start of the label a shared name was given by the leaf builders above. Fingerprint
  // labels are f and a number, so they never match it and get the plain message.
  const std::string suffix = label + (kind == LeafKind::populations ? "_pop" : "_r");
  std::vector<std::string> suffixed;
  for (std::size_t k = 0; k < leaves.size(); ++k) {
    if (leaves[k].label == label) return static_cast<int32_t>(k);
    // rfind from position 0 tests for a prefix. Asking for A when the leaves are A_r4 and A_r9
    // finds no exact label, and both are listed in the message so the user can pick one.
    if (leaves[k].label.rfind(suffix, 0) == 0) suffixed.push_back(leaves[k].label);
  }
  std::string message = "no leaf is labelled '" + label + "'";
  if (!suffixed.empty()) {
    message += kind == LeafKind::populations ? "; the populations of that name are" : "; the individuals of that label are";
    for (const std::string& name : suffixed) message += " " + name;
  }
  throw AnalysisRefused(message);
}

std::string leafWords(LeafKind kind, std::size_t count) {
  const auto number = static_cast<int64_t>(count);
  if (kind == LeafKind::populations) return amova::counted(number, "population", "populations") + " with individuals";
  if (kind == LeafKind::fingerprints) return amova::counted(number, "fingerprint", "fingerprints");
  return amova::counted(number, "individual", "individuals");
}

// Returns the markers of one bootstrap replicate: `markers` drawn with replacement.
std::vector<int32_t> drawMarkers(amova::RandomStream& stream, int32_t markers) {
  std::vector<int32_t> columns(static_cast<std::size_t>(markers));
  // There are as many draws as markers, so a replicate has the size of the data while some markers
  // come up repeatedly and others not at all. With 4 markers a draw may be 2, 0, 2, 3. The same
  // stream state gives the same columns.
  for (int32_t& column : columns) column = static_cast<int32_t>(stream.below(static_cast<uint32_t>(markers)));
  return columns;
}

// The run's measure of `measure`, for Phi_PT; nothing for those a run has not.
std::optional<DistanceMeasure> runMeasureOf(trees::TreeMeasure measure) {
  // Besides converting, this is the test of whether Phi_PT can use a measure: readPhiMeasure and
  // populationDistances both take an empty result as a refusal.
  switch (measure) {
    case trees::TreeMeasure::excoffier: return DistanceMeasure::excoffier;
    case trees::TreeMeasure::huff: return DistanceMeasure::huff;
    case trees::TreeMeasure::simpleMatching: return DistanceMeasure::simpleMatching;
    case trees::TreeMeasure::jaccard:
    case trees::TreeMeasure::dice: break;
  }
  return std::nullopt;
}

// What a tree is built from: its leaves' distances, how a bootstrap
// replicate makes them anew (and what that holds besides the matrix), and
// the rows the cophenetic correlation reads.
struct LeafDistances {
  // The tree builder consumes this matrix and runTreeJob then empties it, so neither `replicate`
  // nor `rows` may read it; they work from data of their own.
  trees::DistanceMatrix matrix;
  trees::ReplicateDistances replicate;
  // In bytes. It stays 0 unless the replicates need working memory worth declaring, as those of
  // Phi_PT do.
  std::size_t replicateScratch = 0;
  trees::DistanceRows rows;
};

// The distances of individuals or fingerprints, the rows of `rows`.
LeafDistances markerRowDistances(const MarkerRows& rows, const TreeRequest& request, trees::TreeReport& report,
                                 const AnalysisControl& control) {
  const trees::TreeMeasureInfo& measure = trees::treeMeasureInfo(request.measure);
  report.distanceName = measure.caption;
  report.distanceFormula = measure.formula;
  trees::MarkerDistances distances = trees::computeMarkerDistances(rows, request.measure, control);
  // A tree needs a distance for all pairs, so a single pair without a marker scored in both
  // refuses the job. The two numbers are places among the leaves, from 0, and the report's leaves
  // must already be filled in to name them.
  if (distances.firstPairWithoutScoredMarker) {
    const auto [first, second] = *distances.firstPairWithoutScoredMarker;
    throw AnalysisRefused("leaves " + report.leaves[static_cast<std::size_t>(first)].label + " and " +
                          report.leaves[static_cast<std::size_t>(second)].label +
                          " share no scored marker, so they have no distance; leave out markers or individuals "
                          "with many missing states (--max-missing, --max-missing-individual)");
  }
  // Measures that divide by a + b + c come to 0/0 for such a pair, so the value taken is reported.
  // Simple matching counts shared absences and Excoffier counts differences, so both are defined
  // there and need no note.
  if (distances.pairsWithoutPresentMarker > 0 && request.measure != trees::TreeMeasure::simpleMatching &&
      request.measure != trees::TreeMeasure::excoffier) {
    const int64_t pairs = distances.pairsWithoutPresentMarker;
    report.notes.push_back(std::to_string(pairs) + (pairs == 1 ? " pair of leaves has" : " pairs of leaves have") +
                           " no marker present in either (a + b + c = 0); its " + report.distanceName +
                           " distance is taken as 0");
  }
  LeafDistances result;
  result.matrix = std::move(distances.matrix);
  const trees::TreeMeasure kind = request.measure;
  // `rows` is held by reference, here and in result.rows below, so it must outlive the result.
  // runTreeJob passes rows that belong to its own `prepared`, which lasts until the job ends.
  result.replicate = [&rows, kind](amova::RandomStream& stream, trees::DistanceMatrix& matrix) {
    trees::fillReplicateDistances(trees::resampleMarkers(rows, drawMarkers(stream, rows.markerCount)), rows, kind,
                                  matrix);
  };
  // The counts are worked out once and shared, so asking for a row does not count them again, and
  // copies of the function share one vector.
  auto present = std::make_shared<const std::vector<int32_t>>(trees::presentCounts(rows));
  result.rows = [&rows, present, kind](int32_t leaf, double* out) {
    trees::fillDistanceRow(rows, *present, kind, leaf, out);
  };
  return result;
}

// Returns the words of Nei's distance `which` under `ploidy` after its name.
std::string neiFormula(trees::PopulationDistance which, diversity::Ploidy ploidy, int32_t loci) {
  const bool diploid = ploidy == diversity::Ploidy::diploid;
  std::string text = "-ln(J_XY/sqrt(J_X J_Y))";
  // The correction depends on the number of gene copies, 2n or n. For n = 10 and j = 0.58 the
  // formula gives (11.6 - 1)/19 = 0.558 for diploids and (5.8 - 1)/9 = 0.533 for haploids.
  if (which == trees::PopulationDistance::nei1978) {
    text += diploid ? " with J_X, J_Y unbiased ((2n j - 1)/(2n - 1) per locus)"
                    : " with J_X, J_Y unbiased ((n j - 1)/(n - 1) per locus)";
  }
  text += ", means over the loci scored in both of a pair; ";
  // A dominant band hides the heterozygote, so for diploids the null allele's frequency comes from
  // the individuals without the band: b = 0.75 leaves 0.25 and q = 0.5. In haploids the band's
  // frequency is the allele's.
  text += diploid ? "diploid, q = sqrt(1 - b)" : "haploid, p = b";
  return text + " (" + amova::counted(loci, "locus", "loci") + ")";
}

// Returns why Nei's distance of `pair` is not finite.
std::string neiRefusal(const diversity::NeiDistance& pair, trees::PopulationDistance which,
                       const std::vector<TreeLeaf>& leaves, const std::vector<std::size_t>& leafGroups) {
  // A NeiDistance names places among the groups, not among the leaves, so the place is looked up
  // in leafGroups first. The group must be one of the leaves for this to find a label.
  const auto labelOf = [&](std::size_t group) {
    const std::size_t leaf = static_cast<std::size_t>(
        std::find(leafGroups.begin(), leafGroups.end(), group) - leafGroups.begin());
    return leaves[leaf].label;
  };
  std::string message = "populations " + labelOf(pair.first) + " and " + labelOf(pair.second);
  // The reasons are tested from the most basic on: without a common locus there is nothing to
  // compute an identity from, so the later reasons would mislead.
  if (pair.commonLoci == 0) return message + " share no scored locus, so they have no distance";
  // With common loci, the 1972 distance fails to be finite when the identity is 0, as -ln 0 is
  // infinite. An infinite 1978 distance is put down to the same cause.
  if (which == trees::PopulationDistance::nei1972 || std::isinf(pair.distance1978)) {
    return message + " share no allele at any locus (identity 0), so their distance is infinite";
  }
  // A single haploid individual makes the divisor n - 1 zero. A single diploid one leaves 2n - 1 =
  // 1, so this reason is one of haploids.
  if (pair.gap1978 == diversity::DistanceGap::singleIndividual) {
    return message + " have no Nei (1978) distance: one of them has a single haploid individual scored at a locus; "
                     "use --population-distance nei1972";
  }
  // The correction can push an identity down to 0 or below: two haploid individuals with j = 0.5
  // give (1 - 1)/1 = 0, which has no logarithm to use.
  return message + " have no Nei (1978) distance: a mean unbiased identity is not positive; "
                   "use --population-distance nei1972";
}

// Counts the negative distances of `matrix` into the report, and sets them to 0 when asked.
void handleNegativeDistances(trees::DistanceMatrix& matrix, const TreeRequest& request, trees::TreeReport& report) {
  // Counting comes before zeroing, so the report tells how many distances were negative even when
  // the tree is built without them.
  report.negativeDistances = trees::negativeDistanceCount(matrix);
  if (request.negative == trees::NegativeLengths::zero) trees::zeroNegativeDistances(matrix);
}

// The distances of populations: the groups leafGroups of `groups`.
LeafDistances populationDistances(const PreparedDataSet& prepared, const std::vector<diversity::Group>& groups,
                                  const std::vector<std::size_t>& leafGroups, const TreeRequest& request,
                                  trees::TreeReport& report, const AnalysisControl& control) {
  const trees::PopulationDistance which = request.populationDistance;
  const bool zero = request.negative == trees::NegativeLengths::zero;
  report.distanceName = trees::populationDistanceInfo(which).caption;
  LeafDistances result;
  // Both branches below must set this before result.rows captures it at the end, since that
  // function reads it without a test.
  std::shared_ptr<const trees::DistanceMatrix> whole;
  if (which != trees::PopulationDistance::phiPT) {
    // Shared ownership, because the replicate function goes on using the counts after this
    // function has returned.
    auto counts = std::make_shared<const diversity::BandCounts>(diversity::countBands(prepared.fingerprints, groups, control));
    report.distanceFormula = neiFormula(which, request.ploidy, counts->locusCount);
    const std::vector<diversity::NeiDistance> pairs = diversity::neiDistances(*counts, request.ploidy, control);
    for (const diversity::NeiDistance& pair : pairs) {
      // All pairs are tested before a matrix is made. One pair without a finite distance refuses
      // the whole tree, since no builder input could stand for it.
      if (!std::isfinite(trees::neiValue(pair, which))) {
        throw AnalysisRefused(neiRefusal(pair, which, report.leaves, leafGroups));
      }
    }
    result.matrix = trees::neiMatrix(pairs, leafGroups, which);
    handleNegativeDistances(result.matrix, request, report);
    // The copy is taken after the negative distances are handled, so the cophenetic correlation
    // compares the tree with the very values it was built from. It has to be a copy because the
    // builder consumes the matrix.
    whole = std::make_shared<const trees::DistanceMatrix>(result.matrix.clone());
    const diversity::Ploidy ploidy = request.ploidy;
    // Everything is captured by value or shared pointer, the leaf list included, so the function
    // holds no reference to this call's arguments.
    result.replicate = [counts, whole, leafGroups, which, ploidy, zero](amova::RandomStream& stream,
                                                                        trees::DistanceMatrix& matrix) {
      // Loci are resampled from the band counts already made, so a replicate does not go through
      // the individuals again.
      trees::fillNeiDistances(trees::resampleLoci(*counts, drawMarkers(stream, counts->locusCount)), leafGroups, which,
                              ploidy, *whole, matrix);
      // Replicates get the same treatment as the main matrix; otherwise their trees would be built
      // under another rule than the tree they support. Their negative distances are not counted
      // into the report.
      if (zero) trees::zeroNegativeDistances(matrix);
    };
  } else {
    const std::optional<DistanceMeasure> measure = runMeasureOf(request.measure);
    // Jaccard and Dice are valid for trees of individuals but are not measures of a run, so they
    // are refused here even when the option reader let them through.
    if (!measure) {
      throw AnalysisRefused(std::string("Phi_PT is computed on a run's distances: excoffier, huff or simple-matching, not ") +
                            trees::treeMeasureInfo(request.measure).commandLineName);
    }
    report.distanceFormula = std::string("as velmora-amova --pairwise computes it on the ") +
                             measureInfo(*measure).caption +
                             " distances of a run, with the values its distance file gives back (" +
                             amova::counted(prepared.fingerprints.markerCount(), "marker", "markers") + ")";
    if (*measure == DistanceMeasure::huff) {
      if (const std::size_t pairs = undefinedHuffPairs(prepared.fingerprints).size(); pairs > 0) {
        report.notes.push_back(amova::counted(static_cast<int64_t>(pairs), "pair", "pairs") +
                               " of fingerprints without a marker present in either: the run's Huff distance "
                               "takes them as 100");
      }
    }
    const ProgressMeter distancesStage(control, "distances", 0);  // the run in memory reports no progress of its own
    // Going through the run in memory gives the distances the rounding of the distance file, so
    // Phi_PT here agrees with the analysis of the written files.
    auto run = std::make_shared<const amova::AmovaInput>(
        runInMemory(prepared.fingerprints, prepared.dataSet.layout, *measure, control));
    amova::PairwiseSettings settings;
    // The tree needs the Phi_PT values and not their significance, so no permutations are spent on
    // them.
    settings.permutations = 0;
    const amova::PairwiseResult pairwise = amova::pairwisePhiPT(run->design, {&run->distances, nullptr}, settings, control);
    for (const amova::PairOutcome& pair : pairwise.pairs) {
      if (std::isfinite(pair.phiPT)) continue;
      const auto labelOf = [&](int32_t number) {
        // Here the pair carries population numbers, unlike the Nei pairs, which carry places among
        // the groups; the leaf is therefore found by its number.
        for (const TreeLeaf& leaf : report.leaves) {
          if (leaf.number == number) return leaf.label;
        }
        return numbered("pop", number);
      };
      throw AnalysisRefused("populations " + labelOf(pair.first) + " and " + labelOf(pair.second) +
                            " have no Phi_PT: it needs variation within them and more individuals than one in each");
    }
    // The matrix is filled by position, so the populations of the pairwise result have to be the
    // leaves in number. A difference would be an error in the program and not in the user's data,
    // hence logic_error and not a refusal.
    if (pairwise.populations.size() != leafGroups.size()) {
      throw std::logic_error("the run's populations with individuals are not the tree's leaves");
    }
    result.matrix = trees::DistanceMatrix(static_cast<int32_t>(leafGroups.size()));
    // There is no earlier matrix to pass yet, and none is needed: the loop above has refused all
    // pairs that are not finite. The replicates below pass `whole` in this place.
    trees::fillPhiDistances(pairwise, nullptr, result.matrix);
    handleNegativeDistances(result.matrix, request, report);
    whole = std::make_shared<const trees::DistanceMatrix>(result.matrix.clone());
    auto replicates = std::make_shared<const PhiPtReplicates>(prepared.fingerprints, *run, *measure);
    const int32_t markers = prepared.fingerprints.markerCount();
    // Passed on by runTreeJob to the bootstrap, which otherwise could not know what a replicate
    // holds besides its matrix.
    result.replicateScratch = replicates->bytesPerReplicate();
    // `run` is captured although the body does not name it: it keeps the input alive for as long
    // as the replicates that were built on it.
    result.replicate = [run, replicates, whole, markers, zero](amova::RandomStream& stream,
                                                               trees::DistanceMatrix& matrix) {
      trees::fillPhiDistances(replicates->phiOf(drawMarkers(stream, markers)), whole.get(), matrix);
      if (zero) trees::zeroNegativeDistances(matrix);
    };
  }
  result.rows = [whole](int32_t leaf, double* out) {
    // Row `leaf` has the distances to the leaves before it, so leaf 2 writes out[0] and out[1] and
    // leaf 0 writes nothing. They come from `whole`, as the matrix is gone when the correlation
    // asks.
    for (int32_t j = 0; j < leaf; ++j) out[j] = whole->row(leaf)[j];
  };
  return result;
}

}  // namespace

// Like the other option readers here, it returns an empty string on success and otherwise the
// message to show, leaving `value` as it was.
std::string readTreeLeaves(const std::string& text, LeafKind& value) {
  if (text == "individuals") {
    value = LeafKind::individuals;
  } else if (text == "fingerprints") {
    value = LeafKind::fingerprints;
  } else if (text == "populations") {
    value = LeafKind::populations;
  } else {
    return "--of takes individuals, fingerprints or populations, not '" + text + "'";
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

std::string readPhiMeasure(const std::string& text, trees::TreeMeasure& value) {
  const std::optional<trees::TreeMeasure> measure = trees::treeMeasureNamed(text);
  // A known name is not enough: jaccard is found by treeMeasureNamed but has no run measure, so it
  // gets the message below, which lists the three that do.
  if (measure && runMeasureOf(*measure)) {
    value = *measure;
    return {};
  }
  return "--measure with --population-distance phi-pt takes excoffier, huff or simple-matching, not '" + text + "'";
}

std::string readPopulationDistance(const std::string& text, trees::PopulationDistance& value) {
  if (const std::optional<trees::PopulationDistance> distance = trees::populationDistanceNamed(text)) {
    value = *distance;
    return {};
  }
  return "--population-distance takes nei1972, nei1978 or phi-pt, not '" + text + "'";
}

std::string readTreePloidy(const std::string& text, diversity::Ploidy& value) { return readPloidy(text, value); }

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
  // Zero is accepted and means no bootstrap: runTreeJob then skips the support step.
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
  // This refusal depends on the request alone, so it comes before the data set is read.
  if (upgma && !request.outgroup.empty()) {
    throw AnalysisRefused("an outgroup roots a neighbour-joining tree; a UPGMA tree is rooted as it is built");
  }
  // Must stay alive and in place until the end of the job: the distance functions made below refer
  // to its marker rows.
  PreparedDataSet prepared = prepareDataSet(request.source, control);
  TreeResults results;
  trees::TreeReport& report = results.report;
  report.leafKind = request.leaves;
  report.notes = prepared.dataSet.notes;
  if (prepared.tally) report.notes.push_back(missingDataSummary(*prepared.tally, request.source.missingData));
  // Filled for trees of populations; for the other kinds of leaves both lists stay empty and
  // unread.
  std::vector<diversity::Group> groups;
  std::vector<std::size_t> leafGroups;  // of populations: the groups that are leaves
  switch (request.leaves) {
    case LeafKind::individuals: report.leaves = individualLeaves(prepared); break;
    case LeafKind::fingerprints: report.leaves = fingerprintLeaves(prepared); break;
    case LeafKind::populations:
      groups = diversity::groupIndividuals(prepared.dataSet, prepared.fingerprints, diversity::GroupBy::population,
                                           prepared.labels ? &*prepared.labels : nullptr);
      report.leaves = populationLeaves(groups, leafGroups, report.notes);
      break;
  }
  const std::size_t leafCount = report.leaves.size();
  // Two leaves already make a UPGMA tree with one join, whereas neighbour joining builds an
  // unrooted tree whose smallest inner node joins three.
  const std::size_t needed = upgma ? 2 : 3;
  if (leafCount < needed) {
    throw AnalysisRefused(std::string(upgma ? "UPGMA" : "neighbour joining") + " needs at least " +
                          std::to_string(needed) + " leaves; the data set has " +
                          leafWords(request.leaves, leafCount));
  }
  // The label is looked up before the distances are computed, so a mistyped one is refused early.
  // -1 stands for no outgroup, since 0 is a valid leaf.
  const int32_t outgroup =
      request.outgroup.empty() ? -1 : outgroupLeaf(report.leaves, request.leaves, request.outgroup);
  if (prepared.labels) report.populationNames = prepared.labels->populationNames();
  report.markerCount = prepared.dataSet.markerCount;
  report.method = request.method;
  report.outgroup = request.outgroup;
  report.negative = request.negative;
  report.replicates = request.replicates;
  report.seed = request.seed;

  // The report must have its leaves by now, because refusals name them by label. The call also
  // adds the distance's name, formula and notes to the report.
  LeafDistances distances =
      request.leaves == LeafKind::populations
          ? populationDistances(prepared, groups, leafGroups, request, report, control)
          : markerRowDistances(request.leaves == LeafKind::individuals ? prepared.dataSet.states : prepared.fingerprints.rows,
                               request, report, control);
  throwIfCancelled(control);
  trees::Tree tree = upgma ? trees::buildUpgmaTree(distances.matrix, {}, &control)
                           : trees::buildNeighbourJoiningTree(distances.matrix, {}, &control);
  distances.matrix = trees::DistanceMatrix();  // consumed by the builder; its memory goes back now
  // Rooting comes before the lengths are counted and the support is assigned, so both apply to the
  // nodes of the tree that is reported.
  if (outgroup >= 0) trees::rootOnLeafBranch(tree, outgroup);
  // Counted before the next line may set them to 0, so the report gives the number found in either
  // case. These are branch lengths; negative distances were counted separately.
  for (const trees::TreeNode& node : tree.nodes) report.negativeLengths += node.branchLength < 0 ? 1 : 0;
  if (request.negative == trees::NegativeLengths::zero) trees::zeroNegativeLengths(tree);

  if (request.replicates > 0) {
    // Replicate trees are built by the same method from distances.replicate and compared with the
    // finished tree, so this tree's nodes must not be rearranged between here and assignSupport.
    const std::vector<int64_t> counts =
        trees::countBootstrapSupport(tree, request.method, request.replicates, request.seed, distances.replicate,
                                     control, distances.replicateScratch);
    trees::assignSupport(tree, counts, request.replicates);
  }

  // Computed after any zeroing, so the correlation is that of the tree as reported. It reads the
  // distances row by row because the matrix was given back after building.
  report.copheneticR = trees::copheneticCorrelation(tree, distances.rows, control);
  std::vector<std::string> labels;
  labels.reserve(leafCount);
  // The labels go in leaf order, since the tree knows its leaves by their places and not by name.
  for (const TreeLeaf& leaf : report.leaves) labels.push_back(leaf.label);
  // The Newick text has to be written before the next line moves the tree into the report; the
  // report's text comes last, when all its fields are set.
  report.newick = trees::newickText(tree, labels);
  report.tree = std::move(tree);
  results.text = trees::formatTreeReport(report);
  return results;
}

}  // namespace velmora::jobs
