#include "ui/analysis/analysis_jobs.h"

#include <QFile>
#include <algorithm>

#include "analysis/euclidean/euclidean_check.h"
#include "analysis/pcoa/pcoa_report.h"
#include "base/format_error.h"
#include "runfiles/labels.h"

namespace velmora::ui {

namespace {

// Returns the common part of a request's results: its files and the names of
// its labels file. A labels file that cannot be read costs the names, not the
// analysis: the window says why it shows numbers.
ResultsCommon commonOf(const AnalysisRequest& request) {
  ResultsCommon common;
  common.files = request.files;
  if (request.labelsPath.isEmpty()) return common;
  try {
    common.names = velmora::Labels::read(filePath(request.labelsPath)).populationNames();
  } catch (const std::exception& error) {
    common.namesNote = QStringLiteral("The population names could not be read (%1); the populations are shown by "
                                      "their numbers.")
                           .arg(QString::fromUtf8(error.what()));
  }
  return common;
}

// Returns the three files of `request` read under `control`.
amova::AmovaInput inputOf(const AnalysisRequest& request, const velmora::AnalysisControl& control) {
  return amova::loadAmovaInput(filePath(request.files.distancePath), filePath(request.files.groupPath),
                               filePath(request.files.populationBase),
                               static_cast<unsigned>(velmora::workerCount(control)), &control);
}

}  // namespace

std::string filePath(const QString& text) { return QFile::encodeName(text).toStdString(); }

AmovaResults runAmovaJob(const AnalysisRequest& request, const velmora::AnalysisControl& control) {
  AmovaResults results;
  results.common = commonOf(request);
  const amova::AmovaInput input = inputOf(request, control);
  amova::AnalysisOptions options = request.options;
  options.keptPermutedValues = std::min(options.permutations, histogramValueLimit);
  results.report = amova::runAmova(input, filePath(request.files.distancePath), options, control);
  results.report.populationNames = results.common.names;
  const bool corrected = options.correction != amova::DistanceCorrection::none;
  results.common.euclideanNote = QString::fromStdString(amova::euclideanNote(results.report.check, !corrected));
  return results;
}

PairwiseResults runPairwiseJob(const AnalysisRequest& request, const velmora::AnalysisControl& control) {
  PairwiseResults results;
  results.common = commonOf(request);
  const amova::AmovaInput input = inputOf(request, control);
  results.report = amova::runPairwise(input, filePath(request.files.distancePath), request.options, control);
  results.report.populationNames = results.common.names;
  const bool corrected = request.options.correction != amova::DistanceCorrection::none;
  results.common.euclideanNote = QString::fromStdString(amova::euclideanNote(results.report.check, !corrected));
  return results;
}

PcoaResults runPcoaJob(const AnalysisRequest& request, const velmora::AnalysisControl& control) {
  PcoaResults results;
  results.common = commonOf(request);
  amova::AmovaInput input = inputOf(request, control);
  amova::PcoaSettings settings;
  settings.axes = request.axes;
  results.result = amova::principalCoordinates(input, control, settings);
  results.design = std::move(input.design);
  results.common.euclideanNote = QString::fromStdString(amova::euclideanNote(results.result.check));
  results.reportText =
      amova::formatPcoaReport(results.result, filePath(request.files.distancePath), results.common.names);
  return results;
}

}  // namespace velmora::ui
