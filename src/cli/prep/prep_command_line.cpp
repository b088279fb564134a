// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/prep/prep_command_line.h"

#include <optional>

#include "cli/common/option_scan.h"
#include "prep/distance_measure.h"
#include "prep/missing_data.h"
#include "prep/run_driver.h"

namespace velmora::cli {

namespace {

// Turns velmora-prep's arguments into a PrepCommandLine and holds its help text. scanOptions hands
// each option to a lambda, which stores the value in the result or returns a message; an empty
// string means that the value was taken. Rules that join several options wait until the scan is
// over, so the order in which they were typed does not matter. The measure names in the error
// message and the measure lines of the help come from one table, distanceMeasures.
constexpr auto usageError = &cli::usageErrorOf<PrepCommandLine>;

// Returns the measures' command-line names: "a, b or c".
std::string measureNameList() {
  std::string list;
  const std::size_t count = std::size(distanceMeasures);
  for (std::size_t k = 0; k < count; ++k) {
    // The separator goes in front of each name but the first. With count 3, k = 1 adds a comma,
    // and k = 2, where k + 1 equals count, adds " or ".
    if (k > 0) list += k + 1 == count ? " or " : ", ";
    list += distanceMeasures[k].commandLineName;
  }
  return list;
}

// Returns the help lines of --measure, one per measure, the first as the default.
std::string measureHelpLines() {
  std::string lines;
  for (const DistanceMeasureInfo& info : distanceMeasures) {
    std::string name = info.commandLineName;
    // The mark is tied to the measure itself, not to the first place in the table, so reordering
    // the table leaves it on excoffier.
    if (info.measure == DistanceMeasure::excoffier) name += " (default)";
    // While lines is still empty the option's name is written; later measures get blanks of the
    // same width, which keeps the captions in one column.
    lines += std::string(lines.empty() ? "  --measure MEASURE         " : "                            ") + name + ": " +
             info.caption + "\n";
  }
  return lines;
}

}  // namespace

// The synopsis spells the measures out by hand, while their descriptions come from
// measureHelpLines. A measure added to the table therefore appears below by itself but must be
// added to the synopsis here.
std::string prepUsageText() {
  return "Usage: velmora-prep --levels 2|3 --distance-file NAME --group-file NAME\n"
         "                    --population-name NAME [--fingerprint-file NAME]\n"
         "                    [--measure excoffier|huff|simple-matching]\n"
         "                    [--missing-code C [--max-missing PERCENT]\n"
         "                     [--max-missing-individual PERCENT] [--missing-report FILE]]\n"
         "                    [--individuals-file FILE [--labels LABELS.csv]]\n"
         "                    [--output-dir DIR] [--quiet] DATAFILE\n"
         "\n"
         "Prepares the input files of an analysis of molecular variance (AMOVA) from a\n"
         "data set of dominant markers: the distance file, the group file, one\n"
         "population file per population and, with --fingerprint-file, a key from\n"
         "fingerprint numbers to marker states.\n"
         "\n"
         "  --levels 2|3              two-level (population, states) or three-level\n"
         "                            (region, population, states) records\n"
         "  --distance-file NAME      name of the distance file (not \"*.dis\")\n"
         "  --group-file NAME         name of the group file (not \"*.grp\")\n"
         "  --population-name NAME    generic population name, not empty;\n"
         "                            files NAME1.pop, NAME2.pop, ...\n"
         "  --fingerprint-file NAME   also write the fingerprint file\n" +
         measureHelpLines() +
         "  --missing-code C          a state equal to C (a whole number other than both\n"
         "                            marker codes, e.g. -1 or 9) was not scored; pairs\n"
         "                            are compared on the markers scored in both\n"
         "  --max-missing PERCENT     leave out markers with more than PERCENT missing\n"
         "                            over all individuals (default 5)\n"
         "  --max-missing-individual PERCENT\n"
         "                            then leave out individuals with more than PERCENT\n"
         "                            of the kept markers missing (default 100: none)\n"
         "  --missing-report FILE     write the missing counts per marker and per\n"
         "                            individual to FILE (CSV: kind,number,missing,scored)\n"
         "  --individuals-file FILE   also write who is who: one row per record (CSV:\n"
         "                            record,individual,population,population_name,\n"
         "                            region,region_name,fingerprint; fingerprint empty\n"
         "                            for a record the missing-data filter left out)\n"
         "  --labels FILE             the names of the individuals file (default: the\n"
         "                            labels file NAME.labels.csv beside the data file);\n"
         "                            its records must be the data file's: the same\n"
         "                            count, each in the same population and region\n"
         "  --output-dir DIR          where the files go (default: the data file's directory)\n"
         "  --quiet                   no progress display\n"
         "  --help, --version\n"
         "\n"
         "When states were missing, one line on standard error (also with --quiet)\n"
         "says how many, and which markers and records were left out.\n"
         "\n"
         "Exit status: 0 success, 1 the data set could not be processed, 2 a bad\n"
         "command line or a rejected name. VELMORA_THREADS sets the number of threads.\n";
}

PrepCommandLine parsePrepCommandLine(const std::vector<std::string>& arguments) {
  PrepCommandLine result;
  // The struct starts out as usageError, so the action has to be set for the normal return at the
  // end.
  result.action = PrepCommandLine::Action::run;
  // twoLevelAnalysis is a plain yes or no and cannot show that nothing was chosen; this flag can,
  // and the missing option is refused after the scan.
  bool levelsGiven = false;
  std::string outputDirectory;
  bool outputDirectoryGiven = false;
  std::string missingOptionGiven;  // the last option that has no use without --missing-code

  // The first list holds the option without a value, the second those that take one. The lambda
  // captures by reference and fills result while the scan is running.
  const OptionScan scan = scanOptions(
      arguments, {"--quiet"},
      {"--levels", "--distance-file", "--group-file", "--population-name", "--fingerprint-file", "--measure",
       "--output-dir", "--missing-code", "--max-missing", "--max-missing-individual", "--missing-report",
       "--individuals-file", "--labels"},
      [&](const std::string& name, const std::string& value) -> std::string {
        if (name == "--quiet") {
          result.quiet = true;
        } else if (name == "--levels") {
          // The text is compared as it stands, so "02" is refused although it is the number 2.
          if (value != "2" && value != "3") return "--levels must be 2 or 3, not '" + value + "'";
          result.settings.twoLevelAnalysis = value == "2";
          levelsGiven = true;
        } else if (name == "--distance-file") {
          result.inputs.distanceFileName = value;
        } else if (name == "--group-file") {
          result.inputs.groupFileName = value;
        } else if (name == "--population-name") {
          result.inputs.populationName = value;
        } else if (name == "--fingerprint-file") {
          result.inputs.fingerprintFileName = value;
        } else if (name == "--measure") {
          const std::optional<DistanceMeasure> measure = measureNamed(value);
          if (!measure) return "--measure must be " + measureNameList() + ", not '" + value + "'";
          result.inputs.distanceMeasure = *measure;
        } else if (name == "--output-dir") {
          // An empty directory must stop here, because back() is called on it after the scan and
          // is undefined for an empty string.
          if (value.empty()) return "--output-dir needs a directory";
          outputDirectory = value;
          outputDirectoryGiven = true;
        } else if (name == "--missing-code") {
          const std::optional<int32_t> code = parseMissingCode(value);
          if (!code) return "--missing-code must be a whole number from -32768 to 32767, not '" + value + "'";
          // The code stays an optional, so a code of 0 still counts as given when the tests after
          // the scan ask for it.
          result.settings.missingData.code = code;
        } else if (name == "--max-missing" || name == "--max-missing-individual") {
          // Both limits share this branch. The conditional expression below yields the field
          // itself, so the percentage is assigned to the limit that the name selects.
          const std::optional<double> percent = parseMissingPercent(value);
          if (!percent) return name + " must be a percentage from 0 to 100, not '" + value + "'";
          (name == "--max-missing" ? result.settings.missingData.maxMissingPerMarker
                                   : result.settings.missingData.maxMissingPerIndividual) = *percent;
          // Records that the limit was typed: --max-missing 5 gives the same number as the
          // default, and the number alone could not tell the two apart.
          if (name == "--max-missing") result.settings.missingData.maxMissingPerMarkerChosen = true;
          missingOptionGiven = name;
        } else if (name == "--missing-report") {
          if (value.empty()) return "--missing-report needs a file name";
          result.missingReportPath = value;
          missingOptionGiven = name;
        } else if (name == "--individuals-file") {
          if (value.empty()) return "--individuals-file needs a file name";
          result.individualsFilePath = value;
        } else {
          // This last branch does not test the name, as --labels is the one listed option left. An
          // option added to the list without its own branch would end up here and be stored as the
          // labels path.
          if (value.empty()) return "--labels needs a file name";
          result.labelsPath = value;
        }
        return {};
      },
      prepWording);
  switch (scan.outcome) {
    // The initializers follow the member order action, error, inputs, settings, quiet, and the
    // paths after them take their defaults. A member inserted before quiet would shift them.
    // Values read before --help are dropped.
    case OptionScan::Outcome::help: return PrepCommandLine{PrepCommandLine::Action::help, {}, {}, {}, false};
    case OptionScan::Outcome::version: return PrepCommandLine{PrepCommandLine::Action::version, {}, {}, {}, false};
    case OptionScan::Outcome::usageError: return usageError(scan.error);
    case OptionScan::Outcome::scanned: break;
  }
  const std::vector<std::string>& positional = scan.operands;
  // Tested after the scan because --missing-code may follow the options that need it:
  // "--max-missing 10 --missing-code 9" is accepted.
  if (!missingOptionGiven.empty() && !result.settings.missingData.code) {
    return usageError(missingOptionGiven + " needs --missing-code");
  }
  // The labels name the individuals file alone.
  if (!result.labelsPath.empty() && result.individualsFilePath.empty()) {
    return usageError("--labels needs --individuals-file");
  }
  if (!levelsGiven) return usageError("--levels 2 or --levels 3 is required");
  if (positional.empty()) return usageError("no data file given");
  // With the operands a.dat and b.dat the message names b.dat, the first one too many.
  if (positional.size() > 1) return usageError("more than one data file given: '" + positional[1] + "'");

  result.settings.dataFilePath = positional[0];
  if (outputDirectoryGiven) {
    // The stored directory ends in a slash: "out" becomes "out/", while "out/" and "/" stay as
    // they are.
    result.settings.outputDirectory = outputDirectory.back() == '/' ? outputDirectory : outputDirectory + "/";
  } else {
    result.settings.outputDirectory = directoryPrefixOf(positional[0]);
  }
  return result;
}

}  // namespace velmora::cli
