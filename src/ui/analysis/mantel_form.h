// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of the Mantel test dialog: the run's files, the coordinates
// file, the level (populations or single individuals, with the run's
// individuals file), where the genetic distances come from (Φ_PT, linearized,
// the distance file's, or a matrix file), the geographic distances, the
// method, a control matrix for the partial test, Φ_PT's clone correction and
// correction, permutations and seed: velmora-mantel's options, read and
// refused in its words. The fields that do not apply to the choices made
// are disabled: the individuals file at the population level, the matrix
// file unless the distances come from one, the clone correction and the
// correction unless Φ_PT is computed.
#pragma once

#include <memory>

#include "ui/analysis/analysis_form.h"
#include "ui/analysis/file_row.h"
#include "ui/analysis/run_files_fields.h"
#include "ui/platform/file_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmora::ui {

class MantelForm : public AnalysisForm {
 public:
  explicit MantelForm(Context context);

  QString title() const override;
  QString objectName() const override;
  const char* helpKeyword() const override;
  QWidget* addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) override;
  std::optional<AnalysisRunner::Job> prepareJob(Refusal& refusal) override;
  QWidget* takeResultsWindow(QWidget* owner) override;
  void saveFields(QSettings& store) const override;
  void restoreFields(const QSettings& store) override;
  void fieldsEnabled() override;

 private:
  // Adds the row of a file named `name` (file_row.h), Browse offering `filter`.
  FileRow addFileRow(QWidget* dialog, QFormLayout* form, const char* name, const QString& label,
                     const QString& filter, QList<QWidget*>& inputs);
  // Returns whether the genetic distances come from a matrix file.
  bool fromMatrix() const;
  bool individualLevel() const;
  // A new level: the genetic distances follow when they do not fit it.
  void levelChosen();

  Context m_context;
  RunFilesFields m_files;
  FileDialog m_fileDialog;
  FileRow m_coordinates;
  QComboBox* m_levelList = nullptr;
  FileRow m_individuals;
  QComboBox* m_geneticList = nullptr;
  FileRow m_geneticMatrix;
  QComboBox* m_geographyList = nullptr;
  QComboBox* m_methodList = nullptr;
  FileRow m_control;
  QCheckBox* m_cloneCorrectBox = nullptr;
  QComboBox* m_correctionList = nullptr;
  QLineEdit* m_permutationsField = nullptr;
  QLineEdit* m_seedField = nullptr;
  // The results of the last job, filled on the runner's thread and read once it has ended.
  std::shared_ptr<MantelResults> m_results;
};

}  // namespace velmora::ui
