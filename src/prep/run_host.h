// SPDX-License-Identifier: GPL-3.0-or-later
// The front end of a run, as the run driver sees it.
//
// The output-files dialog of the desktop program, the command line and the
// tests' fake host all implement RunHost. The driver calls it only from the
// thread that called startRun(), in the order the run's steps happen; a host
// decides itself how often it actually draws what it is told.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "prep/distance_measure.h"
#include "prep/missing_data.h"

namespace velmora {

class EngineError;

// The five entries of the output-files dialog, exactly as the user typed them.
struct RunInputs {
  std::string distanceFileName = "*.dis";
  std::string groupFileName = "*.grp";
  std::string populationName;       // the generic population name
  std::string fingerprintFileName;  // empty: no fingerprint file
  DistanceMeasure distanceMeasure = DistanceMeasure::excoffier;
};

// The shared settings a run reads.
struct RunSettings {
  std::string dataFilePath;
  std::string outputDirectory;  // empty, or a directory ending in "/"
  int dataFileTooLarge = 0;
  bool twoLevelAnalysis = false;
  MissingDataChoice missingData = {};  // no code: complete data, as without the choice
};

// Where a long stage is: row `row` of `total` (row 0: the caption was emptied).
struct RowProgress {
  int32_t row = 0;
  int32_t total = 0;
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // Returns the dialog's five entries.
  virtual RunInputs runInputs() = 0;
  // Returns true when the main window's editor holds no text.
  virtual bool editorIsEmpty() = 0;
  // Shows `text` as the stage caption at once.
  virtual void setStageCaption(std::string_view text) = 0;
  // Shows `text` ("Row 12" or empty) as the row caption; `progress` says the same as numbers.
  virtual void setRowCaption(std::string_view text, RowProgress progress) = 0;
  // Enables or disables the Start and Cancel buttons.
  virtual void setButtonsEnabled(bool enabled) = 0;
  // Shows the busy pointer (true) or the arrow (false).
  virtual void setBusyPointer(bool busy) = 0;
  // Shows a modal message with an OK button, titled "VELMORA"; returns when it
  // is closed. Also the summary of the missing data, before showSuccess().
  virtual void showMessage(std::string_view text) = 0;
  // Told that every file is written: shows the completion message `text` as
  // showMessage() does (the command line prints it on standard output).
  virtual void showSuccess(std::string_view text) = 0;
  // Closes the output-files dialog.
  virtual void closeDialog() = 0;
  // Asked once the name tests and the data test have passed, before anything
  // is read: returns false to end the run there, the dialog left open as after
  // a name test. A host whose data set has unsaved changes asks the user here,
  // may save them first, and then puts the file the run is to read into
  // `settings`. By default returns true and changes nothing.
  virtual bool confirmRunOnSavedFile(RunSettings& settings);
  // Shows a failure: its fixed `message`, then what went wrong and where
  // (`error.where()`). By default showMessage(message), then describeFailure(error).
  virtual void showFailure(std::string_view message, const EngineError& error);
  // Told, right after the failure's fixed message, what went wrong and where.
  // The command line prints it on its own line; by default nothing happens.
  virtual void describeFailure(const EngineError& error);
  // Shows a note on a run that succeeded, after its completion message (for
  // instance on text after the last record that looks like more records);
  // by default shown as a message.
  virtual void showNote(std::string_view text);
};

}  // namespace velmora
