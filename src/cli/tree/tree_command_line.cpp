// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/tree/tree_command_line.h"

#include <optional>

#include "analysis/jobs/option_rules.h"
#include "cli/common/option_scan.h"

namespace velmora::cli {

namespace {

// Reads velmora-tree's arguments into a TreeCommandLine and holds its help text. A lambda called
// by scanOptions puts the values into the TreeRequest, many of them through the jobs::read
// functions, and returns a message when a value is refused. What depends on several options is
// settled after the scan: which of them may go together, and how --measure is to be read, since
// that depends on --of and --population-distance. Help, version and scan errors leave before those
// tests.
constexpr auto usageError = &cli::usageErrorOf<TreeCommandLine>;

}  // namespace

TreeCommandLine parseTreeCommandLine(const std::vector<std::string>& arguments) {
  TreeCommandLine commandLine;
  // A reference into commandLine: what the lambda stores here is already part of the value
  // returned at the end. A usage error returns a separate value instead.
  jobs::TreeRequest& request = commandLine.request;
  bool levelsGiven = false;
  std::string missingOptionGiven;  // the last option that has no use without --missing-code
  std::string measureText;         // --measure, read once --of and --population-distance are known
  // This flag and the next one tell a typed value from a default. --ploidy diploid names the
  // default, yet with individuals as leaves it is still refused, which the stored value alone
  // could not bring about.
  bool populationDistanceGiven = false;
  bool ploidyGiven = false;
  // The first list is empty because the program has no option of its own without a value. A name
  // in the second list needs a branch in the lambda, or it falls through to the last one.
  const OptionScan scan = scanOptions(
      arguments, {},
      {"--levels", "--missing-code", "--max-missing", "--max-missing-individual", "--labels", "--of", "--measure",
       "--population-distance", "--ploidy", "--method", "--outgroup", "--bootstrap", "--seed", "--threads",
       "--negative", "--newick"},
      [&](const std::string& name, const std::string& value) -> std::string {
        if (name == "--levels") {
          if (value != "2" && value != "3") return "--levels takes 2 or 3, not '" + value + "'";
          request.source.twoLevelAnalysis = value == "2";
          levelsGiven = true;
        } else if (name == "--missing-code") {
          const std::optional<int32_t> code = parseMissingCode(value);
          if (!code) return "--missing-code takes a whole number from -32768 to 32767, not '" + value + "'";
          request.source.missingData.code = code;
        } else if (name == "--max-missing" || name == "--max-missing-individual") {
          // One branch serves both limits; the conditional expression below picks the field that
          // the percentage is assigned to.
          const std::optional<double> percent = parseMissingPercent(value);
          if (!percent) return name + " takes a percentage from 0 to 100, not '" + value + "'";
          (name == "--max-missing" ? request.source.missingData.maxMissingPerMarker
                                   : request.source.missingData.maxMissingPerIndividual) = *percent;
          // A later option overwrites an earlier one, so with both limits and no --missing-code
          // the message names the limit typed last.
          missingOptionGiven = name;
        } else if (name == "--labels") {
          if (value.empty()) return "--labels needs a file";
          request.source.labelsPath = value;
        } else if (name == "--of") {
          // The reader's answer is passed on as the lambda's own: a message when the value is
          // refused, an empty string when it was taken.
          return jobs::readTreeLeaves(value, request.leaves);
        } else if (name == "--measure") {
          // The text is kept because its meaning is not known yet, and it is read into a throwaway
          // variable so that an unknown name is refused during the scan. A name that passes here,
          // such as jaccard, can still be refused later by the reader for phi-pt.
          measureText = value;
          trees::TreeMeasure measure{};
          return jobs::readTreeMeasure(value, measure);
        } else if (name == "--population-distance") {
          populationDistanceGiven = true;
          return jobs::readPopulationDistance(value, request.populationDistance);
        } else if (name == "--ploidy") {
          ploidyGiven = true;
          return jobs::readTreePloidy(value, request.ploidy);
        } else if (name == "--method") {
          return jobs::readTreeMethod(value, request.method);
        } else if (name == "--outgroup") {
          // Refused because the tests after the scan take an empty outgroup to mean that none was
          // asked for.
          if (value.empty()) return "--outgroup needs a leaf's label";
          request.outgroup = value;
        } else if (name == "--bootstrap") {
          return jobs::readReplicates(value, request.replicates);
        } else if (name == "--seed") {
          return jobs::readSeed(value, request.seed);
        } else if (name == "--threads") {
          return jobs::readThreads(value, commandLine.threadCount);
        } else if (name == "--negative") {
          return jobs::readNegativeLengths(value, request.negative);
        } else {
          // This last branch does not test the name, as --newick is the one listed option left. An
          // empty path has to be refused, since in the result it means that no file is written.
          if (value.empty()) return "--newick needs a file";
          commandLine.newickPath = value;
        }
        return {};
      });
  // Must come before the tests below: --help alone has neither --levels nor a data file and would
  // otherwise be answered with a usage error.
  if (cli::endedBeforeOperands(scan, commandLine)) return commandLine;
  // Waits for the end of the scan, because --missing-code may be typed after the limits that need
  // it.
  if (!missingOptionGiven.empty() && !request.source.missingData.code) {
    return usageError(missingOptionGiven + " needs --missing-code");
  }
  // Only the method is tested here. Whether the label belongs to a leaf cannot be known before the
  // data set is read.
  if (!request.outgroup.empty() && request.method != trees::TreeMethod::neighbourJoining) {
    return usageError("--outgroup needs --method nj (a UPGMA tree is rooted as it is built)");
  }
  const bool populations = request.leaves == trees::LeafKind::populations;
  // Asks for both conditions, because populationDistance holds a value even when the leaves are
  // not populations and the value has no use.
  const bool phi = populations && request.populationDistance == trees::PopulationDistance::phiPT;
  if (!populations && populationDistanceGiven) return usageError("--population-distance needs --of populations");
  // Ploidy enters Nei's distances alone, where it turns the share of individuals with the band
  // into allele frequencies. For a share of 0.75 the help's formulas give q = sqrt(0.25) = 0.5 for
  // diploid and p = 0.75 for haploid. Individuals, fingerprints and phi-pt have no use for it, so
  // there the option is refused and not silently ignored.
  if (ploidyGiven && (!populations || phi)) {
    return usageError("--ploidy needs --of populations with --population-distance nei1972 or nei1978");
  }
  if (phi) {
    // Set before --measure is looked at, because the request's own default is meant for
    // individuals. With phi-pt and no --measure this value stays; otherwise the reader below
    // replaces it or the command line is refused.
    request.measure = jobs::defaultPhiMeasure;
    if (!measureText.empty()) {
      if (std::string refusal = jobs::readPhiMeasure(measureText, request.measure); !refusal.empty()) {
        return usageError(std::move(refusal));
      }
    }
  } else if (populations) {
    // Reached for Nei's distances, which use no measure between individuals. Even a valid name is
    // refused, so that nobody takes the tree to be built on it.
    if (!measureText.empty()) {
      return usageError("--measure needs --population-distance phi-pt with --of populations (Nei's distances come "
                        "from band frequencies)");
    }
  } else if (!measureText.empty()) {
    // The answer can be ignored: the same text went through the same reader during the scan, and a
    // refusal there would have ended the parse. This time the measure goes into the request.
    jobs::readTreeMeasure(measureText, request.measure);
  }
  // Comes after the rules on combinations, so a command line with both mistakes is told about the
  // combination first.
  if (!levelsGiven) return usageError("--levels 2 or --levels 3 is required");
  // Refuses none as well as several: two file names give "got 2 operands". After this test
  // operands[0] is sure to exist.
  if (scan.operands.size() != 1) {
    return usageError("expected one DATAFILE, got " + std::to_string(scan.operands.size()) + " operands");
  }
  request.source.dataFilePath = scan.operands[0];
  return commandLine;
}

// The whole text is fixed, and no part of it is built from the tables or defaults that the code
// uses. A changed default, range or measure name has to be changed here by hand, and the names of
// values stand twice, in the synopsis and in the descriptions below it.
std::string treeUsageText() {
  return "Usage: velmora-tree --levels 2|3 [--missing-code C] [--max-missing P]\n"
         "                    [--max-missing-individual P] [--labels LABELS.csv]\n"
         "                    [--of individuals|fingerprints|populations]\n"
         "                    [--measure jaccard|dice|simple-matching|excoffier|huff]\n"
         "                    [--population-distance nei1972|nei1978|phi-pt]\n"
         "                    [--ploidy diploid|haploid]\n"
         "                    [--method upgma|nj] [--outgroup LABEL] [--bootstrap B]\n"
         "                    [--seed S] [--threads T] [--negative keep|zero]\n"
         "                    [--newick FILE] DATAFILE\n"
         "\n"
         "A dendrogram of the individuals (or of the distinct fingerprints, or of the\n"
         "populations) of a data set of dominant markers, read and filtered as\n"
         "velmora-prep reads it: UPGMA or neighbour joining on their distances, with\n"
         "bootstrap support over the markers.\n"
         "Prints the leaves, the method, the cophenetic correlation (Pearson r between\n"
         "the distances and the tree's path lengths; NA when all distances are equal)\n"
         "and the tree as one Newick line.\n"
         "\n"
         "Distances, on the markers scored in both of a pair (a present in both, b and c\n"
         "in one only, m compared):\n"
         "  jaccard          1 - a/(a + b + c) (default)\n"
         "  dice             1 - 2a/(2a + b + c)\n"
         "  simple-matching  (b + c)/m, a proportion (velmora-prep writes 100 (b + c)/m)\n"
         "  excoffier        b + c, scaled to all kept markers as velmora-prep does\n"
         "  huff             100 (1 - 2a/(2a + b + c)), a percentage\n"
         "A pair with a + b + c = 0 is at distance 0 under jaccard, dice and huff (a note\n"
         "counts such pairs). All distances are in double precision.\n"
         "\n"
         "Populations (--of populations): every population with individuals is a leaf,\n"
         "named by the labels file or pop + its running number (a name two of them share\n"
         "gets _pop + the number). Their distance, --population-distance:\n"
         "  nei1978  Nei's (1978) unbiased distance (default)\n"
         "  nei1972  Nei's (1972) standard distance; both as velmora-diversity computes\n"
         "           them from the band frequencies, under --ploidy\n"
         "  phi-pt   pairwise Phi_PT as velmora-amova --pairwise computes it, on the\n"
         "           distances of a run (--measure excoffier, the default here, huff or\n"
         "           simple-matching) with the values its distance file gives back\n"
         "A replicate of the bootstrap counts the bands of the markers drawn (Nei), or\n"
         "computes the run's distances on them and reads them back as the distance file\n"
         "would give them (Phi_PT). A pair of populations without a distance in a\n"
         "replicate takes the one of the whole data.\n"
         "\n"
         "Options:\n"
         "  --levels 2|3       two-level (population, states) or three-level (region,\n"
         "                     population, states) records\n"
         "  --missing-code C   a state equal to C was not scored\n"
         "  --max-missing P    leave out markers with more than P percent missing\n"
         "                     (default 5)\n"
         "  --max-missing-individual P\n"
         "                     then leave out individuals with more than P percent of the\n"
         "                     kept markers missing (default 100: none); they are no\n"
         "                     leaves, and the others keep their record numbers\n"
         "  --labels FILE      the labels file of the data set (as velmora-convert writes\n"
         "                     it): leaves are named by it; without, r + record number\n"
         "                     (a label two individuals share gets _r + record number)\n"
         "  --of individuals|fingerprints|populations\n"
         "                     leaves: every individual (default), every distinct\n"
         "                     fingerprint (f + its number) for clonal data, or every\n"
         "                     population with individuals\n"
         "  --measure M        the distance (default jaccard; excoffier under phi-pt)\n"
         "  --population-distance nei1972|nei1978|phi-pt\n"
         "                     the distance of populations (default nei1978)\n"
         "  --ploidy diploid|haploid\n"
         "                     allele frequencies of Nei's distances from the share b\n"
         "                     with the band: q = sqrt(1 - b) (default), or p = b\n"
         "  --method upgma|nj  UPGMA (average linkage, default; a node at half the average\n"
         "                     distance of its clusters) or neighbour joining (Studier &\n"
         "                     Keppler's formulas, as ape::nj; unrooted, written with a\n"
         "                     basal trichotomy)\n"
         "  --outgroup LABEL   root the neighbour-joining tree on the branch to this leaf\n"
         "  --bootstrap B      replicates resampling the markers, 0 to 1000000 (default\n"
         "                     0; 1000 is usual): support = percent of the replicates\n"
         "                     whose tree has the node's clade (UPGMA) or split (NJ)\n"
         "  --seed S           seed of the replicates (default 1); the same seed gives the\n"
         "                     same support whatever the number of threads\n"
         "  --threads T        threads to use (default: all cores)\n"
         "  --negative keep|zero\n"
         "                     keep negative neighbour-joining branch lengths and\n"
         "                     negative distances of populations (phi-pt, nei1978) as\n"
         "                     computed (default), or set them to 0\n"
         "  --newick FILE      also write the tree to FILE, as one Newick line\n"
         "  --help             show this text\n"
         "  --version          show the version\n"
         "\n"
         "UPGMA needs at least 2 leaves, neighbour joining 3.\n"
         "\n"
         "Exit status: 0 done, 1 a data set or labels file that cannot be read or a tree\n"
         "that cannot be built from it, 2 bad command line.\n";
}

}  // namespace velmora::cli
