#include "ui/main/shared_settings.h"

#include <QFile>

#include "prep/run_driver.h"

namespace velmora::ui {

namespace {

QString decoded(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

RunSettings runSettingsOf(const SharedSettings& settings) {
  RunSettings run;
  run.dataFilePath = QFile::encodeName(settings.dataFilePath).toStdString();
  run.outputDirectory = QFile::encodeName(settings.outputDirectory).toStdString();
  run.dataFileTooLarge = settings.dataFileTooLarge;
  run.twoLevelAnalysis = settings.twoLevelAnalysis;
  run.missingData = settings.missingData;
  return run;
}

LastRunFiles runFilesOf(const RunSettings& settings, const RunInputs& inputs) {
  // The names exactly as the run joins them to its folder.
  LastRunFiles files;
  files.distancePath = decoded(outputPath(settings.outputDirectory, inputs.distanceFileName));
  files.groupPath = decoded(outputPath(settings.outputDirectory, inputs.groupFileName));
  files.populationBase = decoded(outputPath(settings.outputDirectory, inputs.populationName));
  return files;
}

}  // namespace velmora::ui
