// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of the AMOVA and pairwise Phi_PT dialogs: the run's files,
// permutations, seed, clone correction and the correction of non-Euclidean
// distances.
#pragma once

#include <memory>

#include "ui/analysis/analysis_form.h"
#include "ui/analysis/run_files_fields.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace velmora::ui {

class AmovaForm : public AnalysisForm {
 public:
  // `pairwise`: pairwise Phi_PT; else the AMOVA.
  AmovaForm(bool pairwise, Context context);

  QString title() const override;
  QString objectName() const override;
  const char* helpKeyword() const override;
  QWidget* addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) override;
  std::optional<AnalysisRunner::Job> prepareJob(Refusal& refusal) override;
  QWidget* takeResultsWindow(QWidget* owner) override;
  void saveFields(QSettings& store) const override;
  void restoreFields(const QSettings& store) override;

 private:
  bool m_pairwise;
  Context m_context;
  RunFilesFields m_files;
  QLineEdit* m_permutationsField = nullptr;
  QLineEdit* m_seedField = nullptr;
  QCheckBox* m_cloneCorrectBox = nullptr;
  QComboBox* m_correctionList = nullptr;
  // The results of the last job, filled on the runner's thread and read once it has ended.
  std::shared_ptr<AmovaResults> m_amova;
  std::shared_ptr<PairwiseResults> m_pairwiseResults;
};

}  // namespace velmora::ui
