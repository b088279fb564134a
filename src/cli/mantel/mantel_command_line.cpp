// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/mantel/mantel_command_line.h"

#include "analysis/jobs/mantel_options.h"
#include "analysis/jobs/option_rules.h"
#include "cli/common/option_scan.h"
#include "runfiles/run_files.h"

namespace velmora::cli {

namespace {

// Turns the arguments of velmora-mantel into a MantelCommandLine and holds its help text. During
// the scan a callback stores paths and flags itself and passes other values to the job layer's
// readers, where an empty string means accepted. The checks that involve several options wait
// until the scan is over, so the order of the options does not matter to them. They run in a fixed
// order, and the first failure returns a usage error, so each check can rely on those before it.
constexpr auto usageError = &cli::usageErrorOf<MantelCommandLine>;

// Returns the input that the pairs table would write over, "" when none.
std::string inputAt(const MantelCommandLine& commandLine) {
  const jobs::MantelRequest& request = commandLine.request;
  // The population files are known only by their base, so they cannot stand in the list of paths
  // below and are covered by this call. The answer is a general phrase because no single path is
  // at hand.
  if (isRunFile(request.input.files, commandLine.pairsPath)) return "a file of the run";
  // The list holds pointers, so no path is copied. Inputs that were not given are empty and are
  // skipped. sameFile is asked only when the two names differ as text, which covers one file
  // reached by two spellings. With --coordinates a.csv --pairs a.csv the plain comparison already
  // matches and "a.csv" is returned.
  for (const std::string* input : {&request.coordinatesPath, &request.individualsPath, &request.geneticMatrixPath,
                                   &request.controlPath, &request.input.files.labels,
                                   &request.input.files.distance, &request.input.files.group}) {
    // The same name is the same file, there or not yet.
    if (!input->empty() && (*input == commandLine.pairsPath || sameFile(*input, commandLine.pairsPath))) return *input;
  }
  // Empty means no clash. The caller asks only when a pairs path was given, so an empty pairs path
  // is not compared here.
  return {};
}

}  // namespace

MantelCommandLine parseMantelCommandLine(const std::vector<std::string>& arguments) {
  MantelCommandLine commandLine;
  jobs::MantelRequest& request = commandLine.request;
  // Records that --genetic was given, which request.genetic cannot tell because it holds a value
  // either way. Two decisions after the scan depend on it: the clash with --genetic-matrix and the
  // default for individuals.
  bool geneticGiven = false;
  // The first list names the options that stand alone, the second those that take a value. A name
  // added to either list also needs its own branch in the callback: the last else takes whatever
  // is left for --threads, so a forgotten option would be read as a thread count.
  const OptionScan scan = scanOptions(
      arguments, {"--csv", "--clone-correct"},
      {"--coordinates", "--level", "--individuals", "--genetic", "--genetic-matrix", "--geographic", "--method",
       "--control", "--correction", "--permutations", "--seed", "--threads", "--labels", "--pairs"},
      [&](const std::string& name, const std::string& value) -> std::string {
        // The options that name a file.
        for (const auto& [option, path] : {std::pair{"--coordinates", &request.coordinatesPath},
                                           std::pair{"--individuals", &request.individualsPath},
                                           std::pair{"--genetic-matrix", &request.geneticMatrixPath},
                                           std::pair{"--control", &request.controlPath},
                                           std::pair{"--labels", &request.input.files.labels},
                                           std::pair{"--pairs", &commandLine.pairsPath}}) {
          // The name is a std::string, so this compares text and not pointers. An option that
          // matches none of the six leaves the loop and goes on to the chain below.
          if (name != option) continue;
          // An empty path later means that the option was not given. Without this refusal, --pairs
          // "" would drop the table without a word instead of being an error.
          if (value.empty()) return name + " needs a file";
          *path = value;
          // Leaves the callback, not just the loop; otherwise a file option would run on into the
          // final else and be read as a thread count.
          return {};
        }
        if (name == "--csv") {
          commandLine.csv = true;
        } else if (name == "--clone-correct") {
          request.cloneCorrect = true;
        } else if (name == "--level") {
          // The readers called here and below store the value through their second argument and
          // return the error text, which the callback passes on unchanged.
          return jobs::readMantelLevel(value, request.level);
        } else if (name == "--genetic") {
          geneticGiven = true;
          return jobs::readGeneticDistance(value, request.genetic);
        } else if (name == "--geographic") {
          return jobs::readGeography(value, request.geography);
        } else if (name == "--method") {
          return jobs::readMantelMethod(value, request.method);
        } else if (name == "--correction") {
          return jobs::readCorrection(value, request.correction);
        } else if (name == "--permutations") {
          return jobs::readPermutations(value, request.permutations);
        } else if (name == "--seed") {
          return jobs::readSeed(value, request.seed);
        } else {
          // Only --threads is left at this point, since the other names in the two lists have been
          // handled above.
          return jobs::readThreads(value, commandLine.threadCount);
        }
        // Reached by the two flags, which have no value that could be refused.
        return {};
      });
  // Has to come before the operands are taken: a command line that ends here, such as one asking
  // for --help, need not name the three run files.
  if (cli::endedBeforeOperands(scan, commandLine)) return commandLine;
  // Fills the distance file, the group file and the population base, in the order in which the
  // user gives them. The check of --pairs further down needs all three.
  if (std::string error = cli::takeRunFileOperands(scan.operands, request.input.files.distance,
                                                   request.input.files.group, request.input.files.populationBase);
      !error.empty()) {
    return usageError(std::move(error));
  }
  // Looks at the flag and not at request.genetic, whose default would otherwise clash with every
  // matrix. So --genetic-matrix alone passes, while --genetic phi-pt together with a matrix is
  // refused even though phi-pt is the default for populations.
  if (geneticGiven && !request.geneticMatrixPath.empty()) {
    return usageError("--genetic and --genetic-matrix exclude each other: the matrix gives the genetic distances");
  }
  // The default depends on the level, so it can be settled only after the whole scan. With --level
  // individual alone the source becomes distance; with --level individual --genetic phi-pt the
  // user's choice stays and is left to the refusal check below. At population level the request
  // keeps the value it started with.
  if (!geneticGiven && request.level == mantel::Level::individual) request.genetic = mantel::GeneticSource::distance;
  // Must follow the line above, so that the rules judge the request as it will run. Asked earlier,
  // they would see the populations' default on a request for individuals.
  if (std::string refusal = jobs::mantelRequestRefusal(request); !refusal.empty()) return usageError(refusal);
  // This comes last because inputAt compares with the operands as well as the options, and all of
  // them are filled in by now. Refusing here means that the clash is found before the job runs,
  // and so before the pairs file is opened for writing.
  if (!commandLine.pairsPath.empty()) {
    if (const std::string input = inputAt(commandLine); !input.empty()) {
      return usageError("--pairs " + commandLine.pairsPath + " would write over " + input);
    }
  }
  return commandLine;
}

// One literal joined from adjacent strings, so each piece needs its own \n. The defaults are
// written out by hand: changing one in the request, or an option in the scan lists, leaves this
// text as it was. Two of its formulas in numbers: 49 permuted r at or above the observed one in
// 9999 permutations give p = 50 / 10000 = 0.005, and a Phi_PT of 0.2 is linearized to 0.2 / 0.8 =
// 0.25.
std::string mantelUsageText() {
  return "Usage: velmora-mantel --coordinates COORDS.csv [--level population|individual]\n"
         "                      [--individuals INDIVIDUALS.csv] [--control MATRIX.csv]\n"
         "                      [--genetic phi-pt|linearized|distance]\n"
         "                      [--genetic-matrix MATRIX.csv] [--method pearson|spearman]\n"
         "                      [--geographic km|log-km|planar] [--clone-correct]\n"
         "                      [--correction none|cailliez|lingoes] [--permutations N]\n"
         "                      [--seed S] [--threads T] [--labels LABELS.csv]\n"
         "                      [--pairs PAIRS.csv] [--csv]\n"
         "                      DISTANCE_FILE GROUP_FILE POPULATION_BASE\n"
         "\n"
         "Mantel test of isolation by distance: does genetic distance grow with\n"
         "geographic distance? Between the populations of a run (pairwise Phi_PT) or its\n"
         "single individuals, from the files VELMORA writes and a coordinates file.\n"
         "\n"
         "r is the correlation of the pairs' genetic and geographic distances (Pearson,\n"
         "or Spearman on their ranks, tied values taking their mean rank). The test\n"
         "permutes the rows and columns of the genetic matrix together (as R's\n"
         "vegan::mantel): p = (1 + permuted r >= observed r) / (1 + permutations),\n"
         "one-sided. With --control the partial Mantel test: r is the partial\n"
         "correlation of the genetic and geographic distances given a third matrix.\n"
         "Also printed: the least-squares line of genetic on geographic distance, fitted\n"
         "to the values the test correlates (never to ranks, and without the control).\n"
         "\n"
         "The coordinates file is a CSV table with a header and a row per population,\n"
         "population,latitude,longitude (running numbers) or\n"
         "population_name,latitude,longitude (the names of --labels), or a row per\n"
         "individual, record,latitude,longitude (record numbers of the data set), in\n"
         "decimal degrees; with --geographic planar the columns x,y instead.\n"
         "\n"
         "Options:\n"
         "  --coordinates FILE   the place of every population or individual (needed)\n"
         "  --level L            population (default) or individual\n"
         "  --individuals FILE   the run's individuals file (velmora-prep\n"
         "                       --individuals-file): each record's population and\n"
         "                       fingerprint; needed with --level individual\n"
         "  --genetic G          for populations phi-pt (default: pairwise Phi_PT as\n"
         "                       velmora-amova --pairwise computes it) or linearized\n"
         "                       (Phi_PT / (1 - Phi_PT), Rousset 1997); for individuals\n"
         "                       distance (the distance file's values; 0 between\n"
         "                       individuals that share a fingerprint)\n"
         "  --genetic-matrix FILE  the genetic distances from a square CSV matrix instead\n"
         "                       (first row and column: population numbers or names,\n"
         "                       record numbers for individuals; symmetric within 1e-9;\n"
         "                       velmora-diversity --csv nei1972-matrix writes one)\n"
         "  --geographic D       km (default): great-circle distance by the haversine\n"
         "                       formula on a sphere of radius 6371.0088 km (the mean\n"
         "                       Earth radius); log-km: ln(km), no pair may be 0 km\n"
         "                       apart; planar: Euclidean distance of x, y\n"
         "  --method M           pearson (default) or spearman\n"
         "  --control FILE       a matrix as --genetic-matrix: the partial Mantel test\n"
         "  --clone-correct      count every distinct fingerprint once in each population\n"
         "                       (Phi_PT, as velmora-amova)\n"
         "  --correction C       none (default), cailliez or lingoes: make the distances\n"
         "                       Euclidean before Phi_PT, as velmora-amova\n"
         "  --permutations N     0 to 100000000 (default 9999)\n"
         "  --seed S             seed of the permutations (default 1); the same seed gives\n"
         "                       the same p whatever the number of threads\n"
         "  --threads T          threads to use (default: all cores)\n"
         "  --labels FILE        the labels file of the data set: population names for the\n"
         "                       text, the pairs table and population_name coordinates\n"
         "  --pairs FILE         also write every pair as CSV:\n"
         "                       item_1,name_1,item_2,name_2,genetic,geographic[,control]\n"
         "                       with the values the test correlates (after linearized\n"
         "                       or log-km); items are population or record numbers\n"
         "  --csv                print statistic,value rows instead: r, p_value,\n"
         "                       permutations, pairs, slope, intercept (NA: undefined)\n"
         "  --help               show this text\n"
         "  --version            show the version\n"
         "\n"
         "Exit status: 0 done (also when a matrix is constant and r is NA), 1 malformed\n"
         "or inconsistent files (the message names the file and row) or a test that\n"
         "cannot be done on them, 2 bad command line.\n";
}

}  // namespace velmora::cli
