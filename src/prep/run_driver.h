// SPDX-License-Identifier: GPL-3.0-or-later
// The run driver: the Start command of the output-files dialog.
//
// startRun() applies the six name tests and the data test, lets the host ask
// whether to go on (and save unsaved changes first), then reads the data
// file, leaves out markers and individuals with too many missing states (with
// a missing-value code), extracts the fingerprints, computes the distances and
// writes the distance, group, population and (optional) fingerprint files and
// missing-data report, reporting each stage to its RunHost and turning every
// failure into the program's messages. When states were missing, the summary
// of what was done with them is shown as a message right before the
// completion message. It is the only piece of the engine that knows the whole
// order of a run.
#pragma once

#include <string>

#include "prep/run_host.h"
#include "base/stop_flag.h"

namespace velmora {

enum class RunOutcome {
  completed,        // every file written, "AMOVA imput files created." shown
  nameRejected,     // a name test failed; the dialog stays open
  declined,         // the host's question before reading was answered Cancel; the dialog stays open
  noDataSet,        // editor empty and no large data file; dialog closed
  markerCodeError,  // a state matching neither code; dialog closed
  generalError,     // any other failure; dialog closed
  interrupted,      // stopped by its StopFlag: no message, nothing left half-written; dialog closed
};

struct RunOptions {
  int threadCount = 0;            // 0: every core of the machine
  const StopFlag* stop = nullptr; // when set and requested, the run stops at its next check
  // The dialog's name-length tests (12 characters for the two files, 6 for
  // the population name). The command line, where names are not typed into
  // fields of that size, turns them off; the other name tests stay.
  bool nameLengthLimits = true;
  std::string missingReportPath = {};  // empty: no CSV of the missing states (velmora-prep's --missing-report)
  // The individuals file (velmora-prep's --individuals-file); empty: none.
  std::string individualsFilePath = {};
  // When set, receives the text of the run's individuals file (the desktop
  // program keeps it for Make files > Individuals File...).
  std::string* individualsTable = nullptr;
  // The labels file whose names the individuals file shows; empty: no names.
  std::string labelsPath = {};
  // Whether a labels file whose records are not the data set's (run_fit.h)
  // ends the run before anything is written (velmora-prep), rather than
  // naming the records it has.
  bool labelsMustFit = false;
};

// Runs the Start command against `host` with the shared `settings`; returns how it ended.
RunOutcome startRun(RunHost& host, const RunSettings& settings, const RunOptions& options = {});

// Returns the message of the first name test that `inputs` fails, or nullptr
// when all pass; without `lengthLimits` the three length tests are left out.
const char* failedNameTest(const RunInputs& inputs, bool lengthLimits = true);

// Returns `directory` + `name`: the path of an output file as the run forms it.
std::string outputPath(const std::string& directory, const std::string& name);

// Returns the directory part of `filePath` followed by "/" ("" for a bare name;
// "/" for a file in the filesystem root): the outputDirectory of a loaded data file.
std::string directoryPrefixOf(const std::string& filePath);

}  // namespace velmora
