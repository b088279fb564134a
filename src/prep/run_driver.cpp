// SPDX-License-Identifier: GPL-3.0-or-later
#include "prep/run_driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <optional>

#include "prep/data_set_reader.h"
#include "prep/distance_file_writer.h"
#include "prep/distances.h"
#include "base/engine_error.h"
#include "prep/fingerprints.h"
#include "prep/individuals_table.h"
#include "base/file_error.h"
#include "base/output_file.h"
#include "runfiles/labels.h"
#include "prep/messages.h"
#include "prep/missing_data.h"
#include "prep/number_format.h"
#include "prep/output_writers.h"
#include "runfiles/run_files.h"
#include "runfiles/run_fit.h"

namespace velmora {

// Carries one run from the host's dialog entries to the written output files, and supplies
// RunHost's default reactions. startRun() tests the names, the data and the host's consent, then
// gives runStages() its own copy of the settings. runStages() reads, filters, extracts, computes
// and writes in that order, so the input checks come before the first output file. Trouble in a
// stage travels as an exception to startRun(), which turns it into host calls and a RunOutcome. A
// requested stop takes the same route: checkStop() throws between stages and whenever a row is
// reported.
void RunHost::showFailure(std::string_view message, const EngineError& error) {
  showMessage(message);
  describeFailure(error);
}

void RunHost::describeFailure(const EngineError&) {}

void RunHost::showNote(std::string_view text) { showMessage(text); }

bool RunHost::confirmRunOnSavedFile(RunSettings&) { return true; }

std::string messages::undefinedDistance(int32_t i, int32_t j) {
  std::string text = "The distance between observation ";
  appendBareNumber(text, i);
  text += " and ";
  appendBareNumber(text, j);
  text += " is undefind.  This distance will be represented by '100' in your AMOVA data set.";
  return text;
}

namespace {

// Returns the number of characters (UTF-8 code points) of `text`.
std::size_t characterCount(const std::string& text) {
  // Each UTF-8 character has exactly one byte that is not of the form 10xxxxxx, so counting those
  // bytes counts characters: "é.dis" has 6 bytes but counts as 5, since its second byte is
  // skipped.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Throws EngineError(interrupted) once `stop` (may be null) has been requested.
void checkStop(const StopFlag* stop) {
  if (stop != nullptr && stop->requested()) throw EngineError(ErrorKind::interrupted, "interrupted");
}

// Shows "Row i" in the host's row caption. The stages report rows often, also
// while their workers run, so this is where a requested stop is noticed.
class RowCaption {
 public:
  RowCaption(RunHost& host, const StopFlag* stop) : m_host(host), m_stop(stop) {}

  // The stop test comes before the caption is drawn, and its exception leaves through the stage
  // that called back. The stage functions that take this as their row callback must therefore let
  // exceptions pass.
  void show(int32_t row, int32_t total) {
    checkStop(m_stop);
    char text[16] = {'R', 'o', 'w', ' '};
    std::size_t length = 4 + formatBareNumber(row, text + 4);
    m_host.setRowCaption(std::string_view(text, length), RowProgress{row, total});
  }
  void clear() { m_host.setRowCaption({}, RowProgress{}); }

 private:
  RunHost& m_host;
  const StopFlag* m_stop;
};

// Returns true when `path` names the file `data` describes.
bool isFile(const std::string& path, const struct stat& data) {
  // Compares device and inode instead of spelling, so a relative path, a symbolic link or a hard
  // link to the data file is recognised too. An empty path (output not wanted) or a path that does
  // not exist yet gives false.
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && info.st_dev == data.st_dev &&
         info.st_ino == data.st_ino;
}

// Throws before anything is written when an output name would replace the
// data file itself: the run's own input would be lost with no way back.
void refuseToReplaceDataFile(const std::string& dataFilePath, const PopulationLayout& layout,
                             const std::string& distancePath, const std::string& groupPath,
                             const std::string& populationPathBase, const std::string& fingerprintPath,
                             const std::string& missingReportPath, const std::string& individualsFilePath) {
  struct stat data {};
  if (::stat(dataFilePath.c_str(), &data) != 0) return;
  std::vector<std::string> paths = {distancePath, groupPath, fingerprintPath, missingReportPath, individualsFilePath};
  // Population files are numbered from 1, and each one gets its own path to test; that is why the
  // check needs the finished layout.
  for (int32_t k = 1; k <= layout.populationTotal(); ++k) paths.push_back(populationFilePath(populationPathBase, k));
  for (const std::string& path : paths) {
    if (isFile(path, data)) {
      throw EngineError(ErrorKind::cannotWrite,
                        "cannot write " + path + ": it is the data file; give the output another name");
    }
  }
}

// What a run that succeeded tells its user beyond the completion message.
struct RunReport {
  std::string missingDataSummary;  // "" when nothing was missing
  std::vector<std::string> notes;  // e.g. text after the last record that looks like more records
};

// Runs every stage; returns what the user should be told when all went well.
RunReport runStages(RunHost& host, const RunSettings& settings, const RunInputs& inputs, const RunOptions& options) {
  const int threadCount = options.threadCount;
  const MissingDataChoice& missingData = settings.missingData;
  const DistanceMeasure measure = inputs.distanceMeasure;
  const std::string distancePath = outputPath(settings.outputDirectory, inputs.distanceFileName);
  const std::string groupPath = outputPath(settings.outputDirectory, inputs.groupFileName);
  const std::string populationPathBase = outputPath(settings.outputDirectory, inputs.populationName);
  // With no fingerprint name this is only the directory ("out/" + "" gives "out/"), so later steps
  // must test the name, not this path, to know whether the file is wanted.
  const std::string fingerprintPath = outputPath(settings.outputDirectory, inputs.fingerprintFileName);
  RowCaption rowCaption(host, options.stop);
  RunReport report;

  // The names of the individuals file, read first: a labels file that cannot
  // be read ends the run before anything is written.
  const bool individualsWanted = !options.individualsFilePath.empty() || options.individualsTable != nullptr;
  std::optional<Labels> labels;
  // The names are used only in the individuals text; when neither form of it is wanted, a given
  // labels path is not even opened.
  if (individualsWanted && !options.labelsPath.empty()) {
    try {
      labels = Labels::read(options.labelsPath);
    } catch (const FileError& error) {
      throw EngineError(ErrorKind::malformedInput, error.what());
    }
  }

  // The individuals' rows are needed only until the fingerprints are found.
  PopulationLayout layout;
  // Declared outside the block because the distance stage and the writers still use it after the
  // data set has been released.
  FingerprintTable fingerprints;
  std::optional<MissingDataTally> tally;
  std::string individualsText;
  {
    host.setStageCaption(messages::readingData);
    DataSet dataSet = readDataSet(settings.dataFilePath, settings.twoLevelAnalysis, missingData.code);
    checkStop(options.stop);
    std::optional<RecordPlaces> places;
    // Must come before the filters, which may take individuals out of the data set: the
    // individuals file has a row for every record, also for those left out.
    if (individualsWanted) places = recordPlacesOf(dataSet);
    // Also runs without a missing-value code when a report is wanted. This guarantees that `tally`
    // holds a value wherever missingReportPath is not empty, which the report step relies on.
    if (missingData.code || !options.missingReportPath.empty()) tally = applyMissingDataFilters(dataSet, missingData);

    host.setStageCaption(messages::extractingFingerprints);
    rowCaption.clear();
    fingerprints = extractFingerprints(dataSet, [&](int32_t row, int32_t total) { rowCaption.show(row, total); });
    if (places) {
      const std::vector<IndividualRow> rows = individualRowsOf(*places, dataSet, fingerprints, labels ? &*labels : nullptr);
      // The fit can only be judged once the rows exist, yet this is still ahead of the first
      // output file.
      if (labels && options.labelsMustFit) {
        try {
          checkLabelsFit(*labels, rows, settings.dataFilePath);
        } catch (const FileError& error) {
          throw EngineError(ErrorKind::malformedInput, error.what());
        }
      }
      individualsText = individualsFileText(rows);
    }
    // Moving the layout and notes out comes last in the block, since the steps above still take
    // the whole data set.
    layout = std::move(dataSet.layout);
    report.notes = std::move(dataSet.notes);
  }
  checkStop(options.stop);

  host.setStageCaption(messages::calculatingDistances);
  refusePairsWithoutCommonMarker(fingerprints);
  std::vector<std::pair<int32_t, int32_t>> undefined;
  // For the other measures the list stays empty and the callback below shows no messages.
  if (measure == DistanceMeasure::huff) undefined = undefinedHuffPairs(fingerprints);
  std::size_t nextUndefined = 0;
  DistanceTriangle triangle =
      computeDistances(fingerprints, measure, threadCount, [&](int32_t row, int32_t total) {
        rowCaption.show(row, total);
        // `nextUndefined` only moves forward, so the pairs must be sorted by their first number in
        // the order rows are reported. With (3,1), (3,2), (5,4), row 3 shows two messages, row 4
        // none and row 5 the last. A pair whose row is never reported would hold back all later
        // ones.
        for (; nextUndefined < undefined.size() && undefined[nextUndefined].first == row; ++nextUndefined) {
          host.showMessage(messages::undefinedDistance(undefined[nextUndefined].first, undefined[nextUndefined].second));
        }
      });

  rowCaption.clear();
  host.setStageCaption(messages::writingFiles);
  // Has to precede the first writer. An unwanted fingerprint file is passed as an empty path,
  // which never matches, instead of as the bare directory.
  refuseToReplaceDataFile(settings.dataFilePath, layout, distancePath, groupPath, populationPathBase,
                          inputs.fingerprintFileName.empty() ? std::string() : fingerprintPath,
                          options.missingReportPath, options.individualsFilePath);
  checkStop(options.stop);
  writeDistanceFile(distancePath, triangle, threadCount, options.stop);
  // Nothing below reads the distances, so their memory is given back before the other files are
  // written.
  triangle = DistanceTriangle();
  checkStop(options.stop);
  writeGroupFile(groupPath, layout);
  checkStop(options.stop);
  writePopulationFiles(populationPathBase, layout, fingerprints);
  // The last stop check: the optional outputs below are written without another one.
  checkStop(options.stop);
  if (!inputs.fingerprintFileName.empty()) writeFingerprintFile(fingerprintPath, fingerprints);
  if (!options.missingReportPath.empty()) writeMissingDataReport(options.missingReportPath, *tally);
  if (!options.individualsFilePath.empty()) {
    OutputFile file(options.individualsFilePath);
    file.write(individualsText);
    file.commit();
  }
  // Moves the text away, so it must follow the file writing above. As it comes after all the
  // writers, a failed run leaves the caller's string untouched.
  if (options.individualsTable != nullptr) *options.individualsTable = std::move(individualsText);
  if (tally && tally->missingStates > 0) report.missingDataSummary = missingDataSummary(*tally, missingData);
  return report;
}

}  // namespace

// The order of the tests decides which message the user sees: distance, group, then population
// name, each with its length before its missing test. The limits are inclusive: "samples1.dis",
// with 12 characters, passes.
const char* failedNameTest(const RunInputs& inputs, bool lengthLimits) {
  if (lengthLimits && characterCount(inputs.distanceFileName) > 12) return messages::distanceNameTooLong;
  if (inputs.distanceFileName == messages::defaultDistanceFileName) return messages::distanceNameMissing;
  if (lengthLimits && characterCount(inputs.groupFileName) > 12) return messages::groupNameTooLong;
  if (inputs.groupFileName == messages::defaultGroupFileName) return messages::groupNameMissing;
  if (lengthLimits && characterCount(inputs.populationName) > 6) return messages::populationNameTooLong;
  if (inputs.populationName.empty()) return messages::populationNameMissing;
  return nullptr;
}

// Adds no separator, so `directory` must be empty or end in "/": "out" and "a.dis" would give
// "outa.dis".
std::string outputPath(const std::string& directory, const std::string& name) { return directory + name; }

// Keeps the slash so that outputPath() can append a name directly: in "data/a/set.txt" the last
// slash is at index 6, and the first 7 characters, "data/a/", are returned.
std::string directoryPrefixOf(const std::string& filePath) {
  std::size_t slash = filePath.rfind('/');
  return slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
}

RunOutcome startRun(RunHost& host, const RunSettings& givenSettings, const RunOptions& options) {
  // A copy, because confirmRunOnSavedFile() may point it at another file; the caller's settings
  // stay as they were.
  RunSettings settings = givenSettings;
  const RunInputs inputs = host.runInputs();
  if (const char* message = failedNameTest(inputs, options.nameLengthLimits)) {
    host.showMessage(message);
    return RunOutcome::nameRejected;
  }
  // The editor's emptiness counts only when the data file is not flagged as too large.
  if (settings.dataFileTooLarge == 0 && host.editorIsEmpty()) {
    host.showMessage(messages::noDataSet);
    host.closeDialog();
    return RunOutcome::noDataSet;
  }
  if (!host.confirmRunOnSavedFile(settings)) return RunOutcome::declined;

  host.setButtonsEnabled(false);
  host.setBusyPointer(true);
  // The shared ending for failures. An interruption shows no message; a marker-code error has its
  // own message and outcome, and every other kind falls under the general error.
  auto fail = [&](const EngineError& error) {
    if (error.kind() == ErrorKind::interrupted) {
      // Asked to stop: the front end says so in its own way (or ends the program).
      host.setBusyPointer(false);
      host.closeDialog();
      return RunOutcome::interrupted;
    }
    const bool markerCode = error.kind() == ErrorKind::markerCode;
    host.showFailure(markerCode ? messages::markerCode : messages::generalError, error);
    host.setBusyPointer(false);
    host.closeDialog();
    return markerCode ? RunOutcome::markerCodeError : RunOutcome::generalError;
  };
  RunReport report;
  try {
    report = runStages(host, settings, inputs, options);
  } catch (const EngineError& error) {
    return fail(error);
  } catch (const std::bad_alloc&) {
    // Needs its place before the std::exception handler, which would otherwise catch
    // std::bad_alloc and report it as malformed input. By now runStages() has unwound and released
    // its tables.
    return fail(EngineError(ErrorKind::outOfMemory, "not enough memory for the run's tables"));
  } catch (const std::exception& error) {
    return fail(EngineError(ErrorKind::malformedInput, error.what()));
  }
  // The dialog is closed before the closing messages are shown.
  host.setButtonsEnabled(true);
  host.setBusyPointer(false);
  host.closeDialog();
  if (!report.missingDataSummary.empty()) host.showMessage(report.missingDataSummary);
  host.showSuccess(messages::filesCreated);
  for (const std::string& note : report.notes) host.showNote(note);
  return RunOutcome::completed;
}

}  // namespace velmora
