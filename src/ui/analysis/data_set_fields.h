// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of an Analysis dialog whose analysis reads the data set itself
// (diversity, trees) rather than the files of a run: the main window's data
// file, the levels of its records (chosen here) and the missing-data choice
// the run will use (Make files > Missing Data...), shown as they stand each
// time the dialog is activated, since the main window stays usable beside it.
//
// read() takes the data set as a run of Make files takes it: no data set in
// an empty editor (the run's own words), a text of no file yet saved first,
// unsaved changes asked about as Start asks; the data file is then read by
// the job. failureText() words a failure of the reading as velmora-diversity
// prints it, with what to do next in this dialog's words.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <optional>

#include "analysis/jobs/data_set_input.h"
#include "base/engine_error.h"
#include "ui/analysis/analysis_form.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;

namespace velmora::ui {

class DataSetFields {
 public:
  DataSetFields() = default;
  DataSetFields(const DataSetFields&) = delete;
  DataSetFields& operator=(const DataSetFields&) = delete;
  // Stops looking at the dialog's activation, which may outlive the fields.
  ~DataSetFields();

  // Adds the rows to `form` on `dialog`, the levels at `context`'s; the
  // fields go into `inputs`. `context` must outlive the fields.
  void add(QWidget* dialog, QFormLayout* form, const AnalysisForm::Context& context, QList<QWidget*>& inputs);

  // Returns the field that takes the dialog's first focus (the levels).
  QWidget* firstField() const;

  // Shows the main window's data set as it stands now.
  void refresh();

  // Returns the data set to analyse once the main window's document is
  // ready (its questions asked over `dialog`), or sets `refusal` and returns
  // nothing. The labels are those beside the data file.
  std::optional<jobs::DataSetSource> read(QWidget* dialog, AnalysisForm::Refusal& refusal);

  // Returns whether two levels are chosen.
  bool twoLevels() const;

  // Returns the message of a failure to read `path`: "PATH: KIND: WHERE" as
  // the command line prints it, then what to do next in the dialog's words.
  static QString failureText(const std::string& path, const EngineError& error);

  // Returns the missing-data choice in words, as the dialog shows it.
  static QString missingDataText(const MissingDataChoice& choice);

 private:
  const AnalysisForm::Context* m_context = nullptr;
  QMetaObject::Connection m_refreshOnActivation;
  QLineEdit* m_dataFileField = nullptr;
  QComboBox* m_levelsList = nullptr;
  QLineEdit* m_missingDataField = nullptr;
};

}  // namespace velmora::ui
