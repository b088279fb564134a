// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of the Tree dialog: the main window's data set and its levels
// (data_set_fields.h), the leaves (individuals, distinct fingerprints or
// populations), the distance (of populations: Nei's or Phi_PT, with the
// ploidy of Nei's), the method (with the outgroup and the negative branch
// lengths of neighbour joining), and the bootstrap replicates and their
// seed, each read by velmora-tree's own option rules.
#pragma once

#include <memory>

#include "ui/analysis/analysis_form.h"
#include "ui/analysis/data_set_fields.h"

class QComboBox;
class QLineEdit;
class QObject;

namespace velmora::ui {

class TreeForm : public AnalysisForm {
 public:
  explicit TreeForm(Context context);
  ~TreeForm() override;

  QString title() const override;
  QString objectName() const override;
  const char* helpKeyword() const override;
  QWidget* addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) override;
  std::optional<AnalysisRunner::Job> prepareJob(Refusal& refusal) override;
  QWidget* takeResultsWindow(QWidget* owner) override;
  // Every field but the outgroup, a label of one data set.
  void saveFields(QSettings& store) const override;
  void restoreFields(const QSettings& store) override;
  void fieldsEnabled() override;

 private:
  // Enables the fields that count for the leaves and method chosen, while the fields are not disabled for a run.
  void showMethodFields();

  Context m_context;
  QWidget* m_dialog = nullptr;
  DataSetFields m_dataSet;
  QComboBox* m_leavesList = nullptr;
  QComboBox* m_measureList = nullptr;
  QComboBox* m_populationDistanceList = nullptr;
  QComboBox* m_ploidyList = nullptr;
  QComboBox* m_methodList = nullptr;
  QLineEdit* m_outgroupField = nullptr;
  QComboBox* m_negativeList = nullptr;
  QLineEdit* m_replicatesField = nullptr;
  QLineEdit* m_seedField = nullptr;
  // The results of the last job, filled on the runner's thread and read once it has ended.
  std::shared_ptr<TreeResults> m_results;
};

}  // namespace velmora::ui
