// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/analysis_form.h"

#include "ui/analysis/amova_form.h"
#include "ui/analysis/diversity_form.h"
#include "ui/analysis/mantel_form.h"
#include "ui/analysis/pcoa_form.h"
#include "ui/analysis/tree_form.h"

namespace velmora::ui {

std::shared_ptr<const std::vector<IndividualRow>> AnalysisForm::Context::heldIndividualsFor(
    const RunFiles& runFiles) const {
  if (individualsTable.empty() || runFiles.distance != files.distance || runFiles.group != files.group ||
      runFiles.populationBase != files.populationBase) {
    return nullptr;
  }
  try {
    return std::make_shared<const std::vector<IndividualRow>>(
        parseIndividualsFile(individualsTable, "the run's individuals"));
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<AnalysisForm> makeAnalysisForm(AnalysisKind kind, const AnalysisForm::Context& context) {
  switch (kind) {
    case AnalysisKind::diversity: return std::make_unique<DiversityForm>(context);
    case AnalysisKind::amova: return std::make_unique<AmovaForm>(false, context);
    case AnalysisKind::pairwise: return std::make_unique<AmovaForm>(true, context);
    case AnalysisKind::pcoa: return std::make_unique<PcoaForm>(context);
    case AnalysisKind::tree: return std::make_unique<TreeForm>(context);
    case AnalysisKind::mantel: return std::make_unique<MantelForm>(context);
  }
  return nullptr;
}

}  // namespace velmora::ui
