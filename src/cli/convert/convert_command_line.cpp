// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/convert/convert_command_line.h"

#include <cstdint>
#include <filesystem>
#include <new>

#include "analysis/jobs/option_rules.h"
#include "cli/common/option_scan.h"
#include "formats/data_set_import.h"
#include "formats/data_set_source.h"
#include "base/file_error.h"
#include "runfiles/labels.h"
#include "runfiles/run_files.h"
#include "formats/output_files.h"
#include "formats/prepared_exports.h"
#include "formats/table_exports.h"

namespace velmora::formats {

namespace {

// Reads the command line of a conversion and carries the conversion out. The parser fills one
// ConvertCommandLine and settles which options go together, so the run can rely on exactly one of
// `from` and `to` being set. The run then takes one of three routes: an import into a data set, an
// export made from the files of a run, or an export of a data set. Name clashes that are checked
// here are refused before anything is written, and a FileError ends as one line on `err` with
// status 1.
constexpr auto usageError = &cli::usageErrorOf<ConvertCommandLine>;

// The match is exact and case-sensitive; an unknown name gives nothing, which the parser turns
// into its message for --to.
std::optional<ExportFormat> exportFormatNamed(const std::string& name) {
  if (name == "structure") return ExportFormat::structure;
  if (name == "genalex") return ExportFormat::genalex;
  if (name == "csv") return ExportFormat::csv;
  if (name == "arlequin") return ExportFormat::arlequin;
  if (name == "r") return ExportFormat::r;
  return std::nullopt;
}

// Splits the export formats in two. These read the distance, group and population files named by
// options and take one operand; the others read a data file and take two.
bool fromPreparedFiles(ExportFormat format) { return format == ExportFormat::arlequin || format == ExportFormat::r; }

// Throws unless the labels file of an import may be written at `path`: a
// labels file is replaced, anything else there is the user's and stays.
void checkLabelsTarget(const std::string& path) {
  std::error_code error;
  // With the error code a failed lookup does not throw a filesystem_error, which runConvert() has
  // no handler for.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return;
  // A folder is told apart first, so that it gets its own message and is not asked for a labels
  // header.
  if (std::filesystem::is_directory(status)) {
    throw FileError(path, 0, 0, "--labels names a folder; give it the name of a labels file to write");
  }
  if (!isLabelsFile(path)) {
    throw FileError(path, 0, 0,
                      "the file is there already and is not a labels file (it does not start with " +
                          std::string(labelsHeader) +
                          "); it was left as it was and nothing was written: give --labels another name");
  }
}

}  // namespace

// Works in two passes: the scan judges each value by itself, then the checks below judge the
// combinations, once the order in which the options were given no longer matters. The first rule
// broken decides the message.
ConvertCommandLine parseConvertCommandLine(const std::vector<std::string>& arguments) {
  ConvertCommandLine commandLine;
  bool missingGiven = false;
  // `--correction none` stores the same value as the default, so only this flag can tell that the
  // option was given where it does not belong.
  bool correctionGiven = false;
  const cli::OptionScan scan = cli::scanOptions(
      arguments, {},
      {"--from", "--to", "--levels", "--missing-code", "--labels", "--distance-file", "--group-file",
       "--population-base", "--correction"},
      [&](const std::string& name, const std::string& value) -> std::string {
        if (name == "--from") {
          commandLine.from = inputFormatNamed(value);
          if (!commandLine.from) return "--from takes genalex, csv or structure, not '" + value + "'";
        } else if (name == "--to") {
          commandLine.to = exportFormatNamed(value);
          if (!commandLine.to) return "--to takes structure, genalex, csv, arlequin or r, not '" + value + "'";
        } else if (name == "--levels") {
          if (value != "2" && value != "3") return "--levels takes 2 or 3, not '" + value + "'";
          // The value is exactly "2" or "3" here, so subtracting '0' from its one character gives
          // the number 2 or 3. The 0 left by an absent option therefore stays distinct.
          commandLine.levels = value[0] - '0';
        } else if (name == "--missing-code") {
          int64_t code = 0;
          // The text is parsed over the whole 64-bit range and the narrower rule is left to
          // validMissingCode(), so text that is not a number and a number that cannot be a code
          // get the same message. The cast to 32 bits comes only after both tests.
          if (!jobs::parseNumber<int64_t>(value, INT64_MIN, INT64_MAX, code) || !validMissingCode(code)) {
            return "--missing-code takes a whole number from -32768 to 32767 other than 0 and 1 (the codes of "
                   "present and absent), not '" + value + "'";
          }
          commandLine.missingCode = static_cast<int32_t>(code);
          missingGiven = true;
        } else if (name == "--correction") {
          correctionGiven = true;
          // readCorrection() stores the value and hands back the message for a bad one; an empty
          // string tells the scan that the option was accepted.
          return jobs::readCorrection(value, commandLine.correction);
        } else if (value.empty()) {
          // The four options after this test take file names. An empty one is refused because an
          // empty path later means that the option was not given.
          return "option '" + name + "' needs a file name";
        } else if (name == "--labels") {
          commandLine.labelsPath = value;
        } else if (name == "--distance-file") {
          commandLine.distancePath = value;
        } else if (name == "--group-file") {
          commandLine.groupPath = value;
        } else {
          // Only --population-base is left at this point. A name added to the list above needs its
          // own branch, or its value would end up here.
          commandLine.populationBase = value;
        }
        return {};
      });
  // When the scan has already settled the outcome, the checks below are skipped; a request for the
  // help would otherwise be met with a complaint about a missing --from or --to.
  if (cli::endedBeforeOperands(scan, commandLine)) return commandLine;
  const std::vector<std::string>& operands = scan.operands;

  // Equal answers mean both or neither: with no option false equals false, with both true equals
  // true, and either way the line is refused. Past this point a missing `from` implies that `to`
  // is set.
  if (commandLine.from.has_value() == commandLine.to.has_value()) {
    return usageError("give either --from FORMAT (an import) or --to FORMAT (an export)");
  }
  // An empty `to` also compares unequal to r, so an import with --correction is refused as well.
  if (correctionGiven && commandLine.to != ExportFormat::r) {
    return usageError("--correction belongs to --to r: the R bundle applies it to distances that are not Euclidean");
  }
  const bool prepared = commandLine.to && fromPreparedFiles(*commandLine.to);
  const bool filesGiven = !commandLine.distancePath.empty() || !commandLine.groupPath.empty() ||
                          !commandLine.populationBase.empty();
  if (prepared) {
    // All three are needed together, because a run is described by its distances, its groups and
    // its populations.
    if (commandLine.distancePath.empty() || commandLine.groupPath.empty() || commandLine.populationBase.empty()) {
      return usageError("--to arlequin and --to r need --distance-file, --group-file and --population-base");
    }
    if (commandLine.levels != 0 || missingGiven) {
      return usageError("--levels and --missing-code belong to data sets; --to arlequin and --to r read the files of a run");
    }
    // The inputs came through options, so the one operand is the output and `input` stays empty.
    if (operands.size() != 1) {
      return usageError(std::string("expected one operand, ") +
                        (*commandLine.to == ExportFormat::arlequin ? "OUTPUT.arp" : "OUTPUT_DIR") + ", got " +
                        std::to_string(operands.size()));
    }
    commandLine.output = operands[0];
    return commandLine;
  }
  // The exports that use these files have returned above, so this catches them on an import or on
  // an export of a data set.
  if (filesGiven) {
    return usageError("--distance-file, --group-file and --population-base belong to --to arlequin and --to r");
  }
  // An import may leave the levels at 0, which hands the choice to the importer; an export has
  // nothing to infer them from.
  if (commandLine.to && commandLine.levels == 0) {
    return usageError("an export of a data set needs --levels 2 or 3 (the data file does not say which it is)");
  }
  if (operands.size() != 2) {
    return usageError(std::string("expected two operands, ") + (commandLine.from ? "INPUT OUTPUT.dat" : "DATAFILE OUTPUT") +
                      ", got " + std::to_string(operands.size()));
  }
  commandLine.input = operands[0];
  commandLine.output = operands[1];
  // Only an import writes both files, so only there would one overwrite the other. Identical
  // spellings are caught by the plain comparison; sameFile() is asked only when the spellings
  // differ.
  if (commandLine.from && !commandLine.labelsPath.empty() &&
      (commandLine.labelsPath == commandLine.output || sameFile(commandLine.labelsPath, commandLine.output))) {
    return usageError("--labels and OUTPUT name the same file");
  }
  return commandLine;
}

// The format names, defaults and limits in this text are repeated by hand from the parser and the
// code it calls, and nothing ties them together: a change to an option has to be made in both
// places.
std::string convertUsageText() {
  return "Usage: velmora-convert --from genalex|csv|structure [--levels 2|3] [--missing-code C]\n"
         "                       [--labels LABELS.csv] INPUT OUTPUT.dat\n"
         "       velmora-convert --to structure|genalex|csv --levels 2|3 [--missing-code C]\n"
         "                       [--labels LABELS.csv] DATAFILE OUTPUT\n"
         "       velmora-convert --to arlequin --distance-file X.dis --group-file X.grp\n"
         "                       --population-base BASE [--labels LABELS.csv] OUTPUT.arp\n"
         "       velmora-convert --to r --distance-file X.dis --group-file X.grp\n"
         "                       --population-base BASE [--labels LABELS.csv]\n"
         "                       [--correction none|cailliez|lingoes] OUTPUT_DIR\n"
         "\n"
         "Imports a GenAlEx binary sheet saved as CSV, a CSV or TSV table with a header\n"
         "(ind,pop[,region],m1,...) or a STRUCTURE file of dominant markers into a VELMORA\n"
         "data set; exports a data set to STRUCTURE, GenAlEx or CSV, and the files of a\n"
         "run (distance, group and population files) to an Arlequin project or to R.\n"
         "\n"
         "Options:\n"
         "  --from FORMAT      import: genalex, csv or structure\n"
         "  --to FORMAT        export: structure, genalex, csv (from a data set),\n"
         "                     arlequin or r (from the files of a run)\n"
         "  --levels 2|3       import: the kind of data set to write (default: three-level\n"
         "                     when the input has regions); export: the kind of DATAFILE\n"
         "  --missing-code C   the code of a missing state in the data set (default -1 for\n"
         "                     an import; give velmora-prep the same --missing-code)\n"
         "  --labels FILE      import: also write the names, as\n"
         "                     record,individual,population_name,population,region_name,region\n"
         "                     (an existing FILE is replaced only when it is such a file);\n"
         "                     export: take the names from such a file\n"
         "  --distance-file X, --group-file X, --population-base BASE\n"
         "                     the files of a run (BASE1.pop, BASE2.pop, ...)\n"
         "  --correction C     --to r: none (default), cailliez or lingoes, as\n"
         "                     velmora-amova --correction: what amova.R applies when the\n"
         "                     distances are not Euclidean (a ratio of the smallest to\n"
         "                     the largest eigenvalue below -1e-05); with none it stops\n"
         "  --help             show this text\n"
         "  --version          show the version\n"
         "\n"
         "STRUCTURE files are written for RECESSIVEALLELES=1 ONEROWPERIND=0 PLOIDY=2\n"
         "MISSING=-9 LABEL=1 POPDATA=1 MARKERNAMES=1. The R bundle (samples.csv,\n"
         "structures.csv, distances.csv, amova.R) runs ade4::amova on sqrt(D): the\n"
         "distance file holds squared distances and ade4 squares what it is given.\n"
         "Distances short of Euclidean by the rounding of their 7 digits alone get\n"
         "quasieuclid(), which changes Phi only in the 7th digit.\n"
         "\n"
         "Exit status: 0 done, 1 malformed input (the message names the file, row and\n"
         "column) or a file that cannot be written, 2 bad command line.\n";
}

// Expects a command line that the parser accepted with action run, since `from`, `to` and `levels`
// are used without being checked again. Exceptions other than the three kinds caught at the end go
// on to the caller.
int runConvert(const ConvertCommandLine& commandLine, std::FILE* out, std::FILE* err, const StopFlag* stop) {
  std::vector<std::string> notes;
  // The lambda captures by reference, so it prints the notes collected up to the moment it is
  // called, not those present here.
  const auto printNotes = [&] {
    for (const std::string& note : notes) std::fprintf(err, "velmora-convert: note: %s\n", note.c_str());
  };
  try {
    if (commandLine.from) {
      if (sameFile(commandLine.input, commandLine.output)) {
        throw FileError(commandLine.output, 0, 0, "this would replace the input file; choose another name");
      }
      if (!commandLine.labelsPath.empty()) {
        if (sameFile(commandLine.input, commandLine.labelsPath)) {
          throw FileError(commandLine.input, 0, 0,
                            "--labels names the input file, which the labels would replace; choose another name for them");
        }
        // Checked before the import, so that a target which must not be replaced is reported
        // without the input being read first.
        checkLabelsTarget(commandLine.labelsPath);
      }
      ImportOptions options;
      options.levels = commandLine.levels;
      // Without the option the default of ImportOptions stands.
      if (commandLine.missingCode) options.missingCode = *commandLine.missingCode;
      options.stop = stop;
      const ImportedDataSet imported = importDataSet(*commandLine.from, commandLine.input, options);
      // The data set and its labels go to the writer in one call, as they describe the same
      // records and belong together.
      std::vector<std::pair<std::string, std::string>> files{{commandLine.output, imported.dataSet}};
      if (!commandLine.labelsPath.empty()) files.emplace_back(commandLine.labelsPath, imported.labels);
      writeTextFiles(files, stop);
      std::fprintf(out, "%s: %s\n", commandLine.output.c_str(), importSummary(imported).c_str());
      if (!commandLine.labelsPath.empty()) std::fprintf(out, "%s: the names of the records\n", commandLine.labelsPath.c_str());
    } else if (*commandLine.to == ExportFormat::arlequin || *commandLine.to == ExportFormat::r) {
      std::optional<Labels> labels;
      if (!commandLine.labelsPath.empty()) labels = Labels::read(commandLine.labelsPath);
      const RunFiles files{commandLine.distancePath, commandLine.groupPath, commandLine.populationBase, {}};
      if (*commandLine.to == ExportFormat::arlequin) {
        // The project is written after the files are read: over one of them it would destroy the run.
        if (isRunFile(files, commandLine.output) ||
            (!commandLine.labelsPath.empty() && sameFile(commandLine.output, commandLine.labelsPath))) {
          throw FileError(commandLine.output, 0, 0, "this would replace a file the project is made from; choose another name");
        }
        // The labels are optional, so a null pointer stands for none. The pointer refers to the
        // local `labels`, which lives until the end of this branch.
        writeArlequinProject(files, commandLine.output, labels ? &*labels : nullptr, &notes, stop);
      } else {
        writeRBundle(files, commandLine.output, labels ? &*labels : nullptr, &notes, commandLine.correction, stop);
      }
      printNotes();
    } else {
      if (sameFile(commandLine.input, commandLine.output)) {
        throw FileError(commandLine.output, 0, 0, "this would replace the data file; choose another name");
      }
      std::optional<Labels> labels;
      if (!commandLine.labelsPath.empty()) labels = Labels::read(commandLine.labelsPath);
      // The parser let only 2 or 3 through for this route, so comparing with 3 is enough to tell
      // the two kinds apart.
      const MarkerTable table = tableFromDataSet(commandLine.input, commandLine.levels == 3, commandLine.missingCode,
                                                 labels ? &*labels : nullptr, &notes);
      std::string text;
      switch (*commandLine.to) {
        case ExportFormat::structure:
          text = structureText(table);
          if (commandLine.levels == 3) notes.push_back("STRUCTURE files have no regions; the populations are numbered 1, 2, ... across them");
          break;
        case ExportFormat::genalex:
          // The stem drops the folder and the last extension: runs/oaks.dat gives "oaks".
          text = genalexText(table, std::filesystem::path(commandLine.input).stem().string());
          break;
        // This is csv: arlequin and r were taken by the branch above. A new export format would
        // land here unless it gets a case of its own.
        default:
          text = csvText(table);
          break;
      }
      // The whole text is built before the output is touched, so a data file that turns out
      // malformed leaves an existing output as it was.
      writeTextFile(commandLine.output, text, stop);
      printNotes();
      if (*commandLine.to == ExportFormat::structure) {
        std::fprintf(out, "%s: read it in STRUCTURE with\n%s", commandLine.output.c_str(), structureSettings(table).c_str());
      }
    }
    // The converted files are in place by now; this only turns a summary that could not be
    // delivered into status 1.
    if (std::fflush(out) != 0) {
      std::fprintf(err, "velmora-convert: cannot write the output\n");
      return 1;
    }
    return 0;
  } catch (const Interrupted&) {
    return 1;  // the caller says so and ends by the signal; no output was renamed into place
  } catch (const FileError& error) {
    // Notes gathered before the failure are still printed, ahead of the error line, since they may
    // help to explain it.
    printNotes();
    std::fprintf(err, "velmora-convert: %s\n", error.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(err, "velmora-convert: not enough memory\n");
    return 1;
  }
}

}  // namespace velmora::formats
