// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/pcoa/pcoa_command_line.h"

#include "analysis/jobs/option_rules.h"
#include "cli/common/option_scan.h"

namespace velmora::amova {

using cli::OptionScan;
using cli::scanOptions;

namespace {

// Reads the arguments of velmora-pcoa into a PcoaCommandLine and holds its help text. The scan's
// callback stores the flag and the file names and leaves the two numbers to the job layer's
// readers. The three operands are taken only after the scan, and a failure there comes back as a
// usage error. Whether the files exist or fit together is not checked here.
constexpr auto usageError = &cli::usageErrorOf<PcoaCommandLine>;

}  // namespace

PcoaCommandLine parsePcoaCommandLine(const std::vector<std::string>& arguments) {
  PcoaCommandLine commandLine;
  // --csv stands alone and the four names in the second list take a value. Each name except
  // --threads needs a branch in the callback, because the final else reads whatever remains as a
  // thread count.
  const OptionScan scan = scanOptions(
      arguments, {"--csv"}, {"--axes", "--threads", "--labels", "--individuals"},
      [&](const std::string& name, const std::string& value) -> std::string {
        if (name == "--csv") {
          commandLine.csv = true;
        } else if (name == "--labels") {
          // An empty path is how the rest of the program recognises that no labels were given, so
          // an empty value is refused and not stored.
          if (value.empty()) return "--labels needs a file";
          commandLine.labelsPath = value;
        } else if (name == "--individuals") {
          // An empty value would otherwise pass for a missing option, and the CSV would list
          // fingerprints where the user asked for individuals.
          if (value.empty()) return "--individuals needs a file";
          commandLine.individualsPath = value;
        } else if (name == "--axes") {
          // The reader writes into axes, which holds 10 until then, so leaving the option out
          // keeps ten axes.
          return jobs::readAxes(value, commandLine.axes);
        } else {
          return jobs::readThreads(value, commandLine.threadCount);
        }
        // An empty string tells the scan that the option was accepted.
        return {};
      });
  // Stops before the operands are looked at, so that asking for --help alone does not fail for
  // want of the three files.
  if (cli::endedBeforeOperands(scan, commandLine)) return commandLine;
  // The operands are stored by position: distance file, group file, population base. The error
  // lives only inside this if, so it can be moved into the result.
  if (std::string error = cli::takeRunFileOperands(scan.operands, commandLine.distancePath, commandLine.groupPath,
                                                   commandLine.populationBase);
      !error.empty()) {
    return usageError(std::move(error));
  }
  return commandLine;
}

// The limits and defaults in this text are typed by hand and do not follow the code: the 10 for
// --axes repeats the initial value of PcoaCommandLine::axes, and both must change together. As an
// example of the rule for keeping axes, with a largest eigenvalue of 2.5 an axis needs more than
// 2.5e-07 to be kept, and --axes then limits how many of those remain.
std::string pcoaUsageText() {
  return "Usage: velmora-pcoa [--axes K] [--threads T] [--labels LABELS.csv]\n"
         "                    [--individuals FILE] [--csv]\n"
         "                    DISTANCE_FILE GROUP_FILE POPULATION_BASE\n"
         "\n"
         "Principal coordinates analysis (PCoA) of the individuals in the files VELMORA\n"
         "writes: the distance file, the group file and the population files\n"
         "POPULATION_BASE1.pop, POPULATION_BASE2.pop, ... (POPULATION_BASE is the path\n"
         "prefix, e.g. out/pop, or any one of the files, e.g. out/pop1.pop). The\n"
         "distances are taken as squared distances, and each fingerprint is weighted\n"
         "by its share of the individuals.\n"
         "\n"
         "Prints the eigenvalues of the axes with their percent of the total variation\n"
         "(the trace) and the cumulative percent, then the coordinates of each\n"
         "fingerprint and the populations it occurs in. Axes with an eigenvalue above\n"
         "1e-07 times the largest are kept, at most K. Each axis is turned so that the\n"
         "fingerprint with the largest absolute coordinate on it is positive. A note on\n"
         "standard error says when the distances are not Euclidean; the percents are then\n"
         "of the trace, which the eigenvalues, some negative, add up to.\n"
         "\n"
         "Options:\n"
         "  --axes K      axes to keep, 1 to 100 (default 10)\n"
         "  --threads T   threads to use (default: all cores)\n"
         "  --labels FILE the labels file of the data set (as velmora-convert writes it):\n"
         "                the text names the populations; it must fit the run (each of\n"
         "                its populations in the group file, with at least as many\n"
         "                records as the population file counts individuals; with\n"
         "                --individuals, the same records in the same populations)\n"
         "  --individuals FILE\n"
         "                the individuals file of the run (velmora-prep\n"
         "                --individuals-file), which names the populations without\n"
         "                --labels; with --csv the second table lists the individuals:\n"
         "                record,individual,population,population_name,fingerprint,\n"
         "                axis_1,...,axis_K (those the missing-data filter left out\n"
         "                are left out)\n"
         "  --csv         print two CSV tables instead: axis,eigenvalue,percent and\n"
         "                fingerprint,weight,axis_1,...,axis_K\n"
         "  --help        show this text\n"
         "  --version     show the version\n"
         "\n"
         "Exit status: 0 done, 1 malformed or inconsistent files (the message names the\n"
         "file and line), a labels or individuals file that does not fit the run, or an\n"
         "analysis that cannot be done on them, 2 bad command line.\n";
}

}  // namespace velmora::amova
