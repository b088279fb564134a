// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/amova/amova_command_line.h"

#include "analysis/euclidean/euclidean_check.h"
#include "analysis/jobs/option_rules.h"
#include "cli/common/option_scan.h"

namespace velmora::amova {

using cli::OptionScan;
using cli::scanOptions;

namespace {

// Turns the program's arguments into a CommandLine and holds its help text. parseCommandLine()
// gives scanOptions() a callback that stores each option as it comes, then takes the operands, and
// last settles the rules that link two options. Those rules must wait for the end of the scan,
// because options may come in any order. A fault comes back as a CommandLine whose action is
// usageError and whose error holds the message. This pointer fixes the shared usageErrorOf
// template to this program's CommandLine.
constexpr auto usageError = &cli::usageErrorOf<CommandLine>;

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  // The number alone cannot tell whether the option was given: --permutations 9999 stores the same
  // value as the default, yet with --pairwise it must not be replaced by 999.
  bool permutationsGiven = false;
  // Needed for the same reason: --adjust holm stores the default adjustment, and must still be
  // refused without --pairwise.
  bool adjustmentGiven = false;
  // The first list holds options taken without a value, the second those that need one. A new
  // option needs its name in one of these lists and a branch in the callback. With no wording
  // passed, analysisWording applies, so -h asks for the help too.
  const OptionScan scan = scanOptions(
      arguments, {"--csv", "--pairwise", "--clone-correct"},
      {"--permutations", "--seed", "--threads", "--correction", "--labels", "--adjust"},
      [&](const std::string& name, const std::string& value) -> std::string {
        // The callback's result is a refusal text: an empty string means the option was taken, and
        // anything else ends the scan as a usage error with that text.
        if (name == "--csv") {
          commandLine.csv = true;
        } else if (name == "--pairwise") {
          commandLine.pairwise = true;
        } else if (name == "--clone-correct") {
          commandLine.cloneCorrect = true;
        } else if (name == "--labels") {
          // An argument of --labels= arrives here with an empty value. An empty labelsPath means
          // that no labels file was given, so without this check the option would be dropped
          // silently.
          if (value.empty()) return "--labels needs a file";
          commandLine.labelsPath = value;
        } else if (name == "--permutations") {
          if (std::string refusal = jobs::readPermutations(value, commandLine.permutations); !refusal.empty()) {
            return refusal;
          }
          // Reached only when the value was accepted; a refusal has already returned above.
          permutationsGiven = true;
        } else if (name == "--correction") {
          return jobs::readCorrection(value, commandLine.correction);
        } else if (name == "--adjust") {
          adjustmentGiven = true;
          // The refusal text, if there is one, is passed straight on to the scanner. The flag set
          // before it does no harm then, since a refused option ends the parsing before the flag
          // is looked at.
          return jobs::readAdjustment(value, commandLine.adjustment);
        } else if (name == "--seed") {
          return jobs::readSeed(value, commandLine.seed);
        } else {
          // No name test is needed, because the scanner calls back only with names from the two
          // lists and --threads is the one left. A name added to a list without its own branch
          // would end up here and be read as a thread count.
          return jobs::readThreads(value, commandLine.threadCount);
        }
        return {};
      });
  // Help, version and usage errors leave before the operands are counted, so --help works without
  // the three files.
  if (cli::endedBeforeOperands(scan, commandLine)) return commandLine;
  // The operands are checked before the rule on --adjust, so a command line with both faults
  // reports the operands.
  if (std::string error = cli::takeRunFileOperands(scan.operands, commandLine.distancePath, commandLine.groupPath,
                                                   commandLine.populationBase);
      !error.empty()) {
    return usageError(std::move(error));
  }
  // The AMOVA's tests are no family of like tests.
  if (adjustmentGiven && !commandLine.pairwise) return usageError("--adjust needs --pairwise");
  // Done after the scan so that the order of the two options does not matter. --pairwise alone
  // gives 999, --pairwise --permutations 9999 keeps 9999, and without --pairwise the default of
  // 9999 stays. By the formula in the help, the smallest p-value is then 1 / 1000 = 0.001 per
  // pair, against 1 / 10000 = 0.0001 for the default.
  if (commandLine.pairwise && !permutationsGiven) commandLine.permutations = 999;
  return commandLine;
}

// Only the number of Lanczos products is read from the settings, so it follows a change there. The
// other numbers are plain text: the defaults 9999 and 999, for example, must be changed here
// together with CommandLine and parseCommandLine(). The same holds for the option names and the
// synopsis.
std::string usageText() {
  return "Usage: velmora-amova [--pairwise [--adjust none|bonferroni|holm|fdr]]\n"
         "                     [--permutations N] [--seed S] [--threads T]\n"
         "                     [--clone-correct] [--correction none|cailliez|lingoes]\n"
         "                     [--labels LABELS.csv]\n"
         "                     [--csv] DISTANCE_FILE GROUP_FILE POPULATION_BASE\n"
         "\n"
         "Analysis of molecular variance (AMOVA, Excoffier, Smouse & Quattro 1992) of the\n"
         "files VELMORA writes: the distance file, the group file and the population files\n"
         "POPULATION_BASE1.pop, POPULATION_BASE2.pop, ... (POPULATION_BASE is the path\n"
         "prefix, e.g. out/pop, or any one of the files, e.g. out/pop1.pop). The\n"
         "distances are taken as squared distances.\n"
         "\n"
         "Prints the AMOVA table (degrees of freedom, sum of squared deviations, mean\n"
         "squared deviation, variance component, percentage of variation) and Phi_ST,\n"
         "Phi_SC and Phi_CT (Phi_ST alone for one region) with their p-values:\n"
         "Phi_ST permutes individuals among all populations, Phi_SC individuals among the\n"
         "populations of their region, Phi_CT whole populations among regions;\n"
         "p = (1 + permuted values >= observed) / (1 + permutations).\n"
         "Populations and regions without individuals take no part; a note says so.\n"
         "\n"
         "A note on standard error says when the distances are not Euclidean (the\n"
         "smallest eigenvalue of their double-centred matrix below -1e-05 times the\n"
         "largest). Up to 5000 fingerprints the check is exact. Above, one Lanczos run\n"
         "of " + std::to_string(EuclideanSettings().iterativeProducts) +
         " products with the distances estimates both eigenvalues: the note comes\n"
         "when it proves the ratio below -1e-05 and gives the ratio it found (\"about\");\n"
         "it can miss a small negative part (complete data under the three measures\n"
         "have none; missing data near -0.01 come within about 1 %).\n"
         "\n"
         "Options:\n"
         "  --pairwise        Phi_PT of every pair of populations instead: the matrix\n"
         "                    with Phi_PT below the diagonal and p-values above (each\n"
         "                    pair's individuals permuted between its two populations);\n"
         "                    negative estimates are printed as they are. A note says\n"
         "                    when a pair's individuals have fewer distinct arrangements\n"
         "                    than permutations, with the smallest p-value possible\n"
         "  --adjust METHOD   with --pairwise, adjust the p-values for the number of\n"
         "                    pairs tested as R's p.adjust does: none, bonferroni, holm\n"
         "                    (default) or fdr (Benjamini-Hochberg); the matrix shows\n"
         "                    the adjusted values and says so\n"
         "  --permutations N  permutations per test, 0 to 100000000 (default 9999;\n"
         "                    999 per pair with --pairwise)\n"
         "  --seed S          seed of the permutations (default 1); the same seed gives\n"
         "                    the same p-values whatever the number of threads\n"
         "  --threads T       threads to use (default: all cores)\n"
         "  --clone-correct   count every distinct fingerprint once in each population\n"
         "  --correction C    none (default), cailliez or lingoes: make the distances\n"
         "                    Euclidean first; lingoes adds 2c to every squared\n"
         "                    distance, cailliez c to every distance; up to 5000\n"
         "                    fingerprints\n"
         "  --labels FILE     the labels file of the data set (as velmora-convert writes\n"
         "                    it): the populations' names in the text and the CSV's name\n"
         "                    columns; it must fit the run (each of its populations in\n"
         "                    the group file, with at least as many records as the\n"
         "                    population file counts individuals)\n"
         "  --csv             print CSV tables instead: source,df,ssd,msd,sigma2,percent\n"
         "                    and statistic,value,p_value,permutations; with --pairwise\n"
         "                    population_1,name_1,population_2,name_2,phi_pt,p_value,\n"
         "                    p_adjusted,permutations (names empty without --labels;\n"
         "                    NA: undefined)\n"
         "  --help            show this text\n"
         "  --version         show the version\n"
         "\n"
         "Exit status: 0 done, 1 malformed or inconsistent files (the message names the\n"
         "file and line), a labels file that does not fit, or an analysis that cannot be\n"
         "done on them, 2 bad command line.\n";
}

}  // namespace velmora::amova
