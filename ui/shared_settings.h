// The shared settings of the desktop program: the values that outlive one
// command. The start-up sequence (app/) owns the one copy and hands it to the
// windows it builds; the File commands, the Make files items and the About
// box write them, a run reads them, and the Analysis dialogs start from the
// files of the last run. Nothing keeps them between uses.
#pragma once

#include <QString>

#include "engine/run_host.h"

namespace velmora::ui {

// The files of the run that last completed in this session; all empty before one has.
struct LastRunFiles {
  QString distancePath;
  QString groupPath;
  QString populationBase;  // the path prefix of the population files
};

struct SharedSettings {
  QString dataFilePath;      // current data file; "Untitled" after New
  QString outputDirectory;   // the loaded data file's directory followed by "/"
  int dataFileTooLarge = 0;  // 1 when the last loaded file did not fit into the editor
  bool twoLevelAnalysis = false;
  QString programDirectory;  // directory of the program file, recorded at start-up
  int aboutFromMenu = 0;     // 1 once the About box was opened from the Help menu
  LastRunFiles lastRunFiles; // set when a run of the output-files dialog completes
  QString labelsFilePath;    // the labels file of the current document, empty when none
};

// Returns what a run reads of `settings`, the paths in the file system's encoding.
RunSettings runSettingsOf(const SharedSettings& settings);

}  // namespace velmora::ui
