// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of the PCoA dialog: the run's files and the axes to keep.
#pragma once

#include <memory>

#include "ui/analysis/analysis_form.h"
#include "ui/analysis/run_files_fields.h"

class QSpinBox;

namespace velmora::ui {

class PcoaForm : public AnalysisForm {
 public:
  explicit PcoaForm(Context context);

  QString title() const override;
  QString objectName() const override;
  const char* helpKeyword() const override;
  QWidget* addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) override;
  std::optional<AnalysisRunner::Job> prepareJob(Refusal& refusal) override;
  QWidget* takeResultsWindow(QWidget* owner) override;
  void saveFields(QSettings& store) const override;
  void restoreFields(const QSettings& store) override;

 private:
  Context m_context;
  RunFilesFields m_files;
  QSpinBox* m_axesBox = nullptr;
  std::shared_ptr<PcoaResults> m_results;
};

}  // namespace velmora::ui
