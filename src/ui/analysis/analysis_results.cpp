// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/analysis_results.h"

namespace velmora::ui {

ResultsCommon resultsCommonOf(const RunFiles& files, const amova::PopulationNames& names,
                              const jobs::RunAnalysisNotes& notes) {
  ResultsCommon common;
  common.files = files;
  common.names = names;
  common.euclideanNote = QString::fromStdString(notes.euclideanNote);
  common.namesNote = QString::fromStdString(notes.namesNote);
  return common;
}

}  // namespace velmora::ui
