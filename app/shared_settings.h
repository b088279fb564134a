// The shared settings of the desktop program: one program-wide copy, alive as
// long as the program. The File commands, the Make files items, the About box
// and the run read and write them; nothing keeps them between uses.
#pragma once

#include <QString>

namespace velmora::app {

struct SharedSettings {
  QString dataFilePath;      // current data file; "Untitled" after New
  QString outputDirectory;   // the loaded data file's directory followed by "/"
  int dataFileTooLarge = 0;  // 1 when the last loaded file did not fit into the editor
  bool twoLevelAnalysis = false;
  QString programDirectory;  // directory of the program file, recorded at start-up
  int aboutFromMenu = 0;     // 1 once the About box was opened from the Help menu
};

// Returns the program-wide settings.
SharedSettings& sharedSettings();

}  // namespace velmora::app
