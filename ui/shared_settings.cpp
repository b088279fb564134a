/*
 * Copies the settings a run needs into a separate RunSettings value, turning the Qt paths into
 * byte strings in the file system's encoding.
 */
#include "ui/shared_settings.h"

#include <QFile>

namespace velmora::ui {

RunSettings runSettingsOf(const SharedSettings& settings) {
  RunSettings run;
  run.dataFilePath = QFile::encodeName(settings.dataFilePath).toStdString();
  run.outputDirectory = QFile::encodeName(settings.outputDirectory).toStdString();
  run.dataFileTooLarge = settings.dataFileTooLarge;
  run.twoLevelAnalysis = settings.twoLevelAnalysis;
  return run;
}

}  // namespace velmora::ui
