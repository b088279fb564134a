// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of the Diversity dialog: the main window's data set and its
// levels (data_set_fields.h), the ploidy the allele frequencies assume, the
// rule of a polymorphic locus, and the permutations and seed of the test of
// Lynch & Milligan's Fst, each read by velmora-diversity's own option rules.
#pragma once

#include <memory>

#include "ui/analysis/analysis_form.h"
#include "ui/analysis/data_set_fields.h"

class QComboBox;
class QLineEdit;

namespace velmora::ui {

class DiversityForm : public AnalysisForm {
 public:
  explicit DiversityForm(Context context);

  QString title() const override;
  QString objectName() const override;
  const char* helpKeyword() const override;
  QWidget* addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) override;
  std::optional<AnalysisRunner::Job> prepareJob(Refusal& refusal) override;
  QWidget* takeResultsWindow(QWidget* owner) override;
  // The options; the data set is always the document's.
  void saveFields(QSettings& store) const override;
  void restoreFields(const QSettings& store) override;

 private:
  Context m_context;
  QWidget* m_dialog = nullptr;
  DataSetFields m_dataSet;
  QComboBox* m_ploidyList = nullptr;
  QComboBox* m_polymorphismList = nullptr;
  QLineEdit* m_permutationsField = nullptr;
  QLineEdit* m_seedField = nullptr;
  // The results of the last job, filled on the runner's thread and read once it has ended.
  std::shared_ptr<DiversityResults> m_results;
};

}  // namespace velmora::ui
