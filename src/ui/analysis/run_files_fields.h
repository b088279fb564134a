// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of the files of a run in an Analysis dialog: the distance
// file, the group file and the population files' path prefix, each with its
// Browse button. Checked as the analyses read them: the small files whole
// and the distance file's header, with the readers' own words.
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "runfiles/run_file_readers.h"
#include "runfiles/run_files.h"
#include "ui/analysis/analysis_form.h"
#include "ui/platform/file_dialog.h"

class QFormLayout;
class QLineEdit;
class QSettings;
class QWidget;

namespace velmora::ui {

class RunFilesFields {
 public:
  // Adds the three rows to `form` on `dialog`, filled with `files`; their
  // fields and buttons go into `inputs`.
  void add(QWidget* dialog, QFormLayout* form, const RunFiles& files, QList<QWidget*>& inputs);

  // Returns the field that takes the dialog's first focus.
  QWidget* firstField() const;

  // Returns the files the fields name (labels: `labelsPath`), or sets
  // `refusal` for the first empty one and returns nothing.
  std::optional<RunFiles> read(const QString& labelsPath, AnalysisForm::Refusal& refusal) const;

  // Writes the three fields into `store`.
  void save(QSettings& store) const;
  // Sets the fields from `store` unless `lastRun` names files (a run of this
  // session): those come first.
  void restore(const QSettings& store, const RunFiles& lastRun);

  // Returns the design of `files`, read and checked as the analysis reads
  // them, or sets `refusal` (the field of the file at fault) and returns nothing.
  std::optional<amova::AmovaDesign> check(const RunFiles& files, AnalysisForm::Refusal& refusal) const;

 private:
  void browse(QWidget* dialog, QLineEdit* field, const QString& filter, bool populationFile);
  // Returns the population files' base a chosen population file names.
  QString populationBaseOf(const QString& chosen) const;

  FileDialog m_fileDialog;
  QLineEdit* m_distanceField = nullptr;
  QLineEdit* m_groupField = nullptr;
  QLineEdit* m_populationField = nullptr;
};

}  // namespace velmora::ui
