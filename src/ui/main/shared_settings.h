// SPDX-License-Identifier: GPL-3.0-or-later
// The shared settings of the desktop program: the values that outlive one
// command. The start-up sequence (app/) owns the one copy and hands it to the
// windows it builds; the File commands, the Make files items and the About
// box write them, a run reads them, and the Analysis dialogs start from the
// files of the last run. Nothing keeps them between uses.
#pragma once

#include <QString>
#include <string>

#include "prep/missing_data.h"
#include "prep/run_host.h"
#include "runfiles/run_files.h"

namespace velmora::ui {

struct SharedSettings {
  QString dataFilePath;      // current data file; "Untitled" after New
  QString outputDirectory;   // the loaded data file's directory followed by "/"
  int dataFileTooLarge = 0;  // 1 when the last loaded file did not fit into the editor
  bool twoLevelAnalysis = false;
  QString programDirectory;  // directory of the program file, recorded at start-up
  int aboutFromMenu = 0;     // 1 once the About box was opened from the Help menu
  // Make files > Missing Data...: what the following runs do with states not
  // scored; no code at start (complete data, as without the choice).
  MissingDataChoice missingData;
  // With it, the missing-data report's file (velmora-prep's --missing-report):
  // a path relative to the data file's folder; empty: none.
  QString missingReportPath;
  // The labels file of the current data file (NAME.labels.csv beside it), or
  // empty when it has none or the document belongs to no file yet.
  QString labelsFilePath;
  // The files of this session's last run that completed, as the run wrote
  // them (the file system's encoding), with the labels file beside the data
  // file it read: what the Arlequin export and the analysis windows read.
  // Empty paths until a run completes.
  RunFiles lastRunFiles;
  // That run's individuals file as velmora-prep --individuals-file writes it,
  // named by lastRunFiles.labels: kept from the run, whatever changed since.
  std::string lastRunIndividuals;
};

// Returns what a run reads of `settings`, the paths in the file system's encoding.
RunSettings runSettingsOf(const SharedSettings& settings);

// Returns the files a run with `settings` and `inputs` writes; labels is left empty.
RunFiles runFilesOf(const RunSettings& settings, const RunInputs& inputs);

// Returns the path of the missing-data report `reportPath` (relative to the
// data file's folder, or absolute) for a run of `run`, as the run names its
// files; "" without a report.
std::string missingReportPathOf(const QString& reportPath, const RunSettings& run);

}  // namespace velmora::ui
