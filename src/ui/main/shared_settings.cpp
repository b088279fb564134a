// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/shared_settings.h"

#include <QDir>
#include <QFile>

#include "prep/run_driver.h"

namespace velmora::ui {

// Copies the settings a run reads into a RunSettings, turning Qt paths into byte strings. The
// functions below take that result and join file names to its output directory through outputPath.
RunSettings runSettingsOf(const SharedSettings& settings) {
  RunSettings run;
  run.dataFilePath = QFile::encodeName(settings.dataFilePath).toStdString();
  run.outputDirectory = QFile::encodeName(settings.outputDirectory).toStdString();
  run.dataFileTooLarge = settings.dataFileTooLarge;
  run.twoLevelAnalysis = settings.twoLevelAnalysis;
  run.missingData = settings.missingData;
  return run;
}

RunFiles runFilesOf(const RunSettings& settings, const RunInputs& inputs) {
  // The names exactly as the run joins them to its folder.
  RunFiles files;
  files.distance = outputPath(settings.outputDirectory, inputs.distanceFileName);
  files.group = outputPath(settings.outputDirectory, inputs.groupFileName);
  files.populationBase = outputPath(settings.outputDirectory, inputs.populationName);
  return files;
}

std::string missingReportPathOf(const QString& reportPath, const RunSettings& run) {
  // Tested first, because an empty path counts as relative and would otherwise be joined to the
  // output directory as if a report were wanted.
  if (reportPath.isEmpty()) return {};
  const std::string name = QFile::encodeName(reportPath).toStdString();
  // An absolute path skips the join, so the report may lie outside the output directory.
  if (QDir::isAbsolutePath(reportPath)) return name;
  return outputPath(run.outputDirectory, name);
}

}  // namespace velmora::ui
