// SPDX-License-Identifier: GPL-3.0-or-later
// The Missing Data dialog, opened modally by Make files > Missing Data...:
// velmora-prep's whole choice for the following runs of either kind until the
// user changes them (the program does not keep it from one use to the next):
// the missing-value code (empty: none), the largest share of individuals a
// marker may miss before it is left out, the largest share of the kept
// markers an individual may miss, and the file of the missing-data report (a
// path relative to the data file's folder, replaced by each run as its other
// files are; empty: none).
//
// The dialog checks only the form of its fields, as velmora-prep checks its
// options (prep/missing_data.h reads both): the code a whole number from
// -32768 to 32767, the shares numbers from 0 to 100. Whether the code differs
// from the data file's marker codes is the run's test, when it reads the file.
// OK with a field that is not of that form says which and what it takes, and
// the dialog stays open with that field's text selected.
#pragma once

#include <QDialog>
#include <QString>

#include "prep/missing_data.h"

class QLineEdit;

namespace velmora::ui {

class MissingDataDialog : public QDialog {
  Q_OBJECT

 public:
  // The message of a code field that holds no code.
  static constexpr const char* codeError =
      "The missing-value code must be a whole number from -32768 to 32767, such as -1 or 9, other than the "
      "data file's two marker codes. Leave the field empty for no missing-value code.";
  // The message of a share field that holds no percentage.
  static constexpr const char* percentError =
      "The share of missing states must be a number from 0 to 100, such as 5 or 12.5 (a point before the "
      "decimals).";

  // The message of a report asked for without a code, as velmora-prep refuses it too.
  static constexpr const char* reportError =
      "The missing-data report needs a missing-value code. Give the code, or leave the report's field empty.";

  // Shows `choice` and `reportPath` in the fields; `programDirectory` holds the help file.
  MissingDataDialog(const MissingDataChoice& choice, const QString& reportPath, const QString& programDirectory,
                    QWidget* parent = nullptr);
  ~MissingDataDialog() override;

  // Returns the choice the fields held at OK; the one given, before that.
  const MissingDataChoice& choice() const { return m_choice; }
  // Returns the report's path the field held at OK (trimmed; empty: none); the one given, before that.
  const QString& reportPath() const { return m_reportPath; }

 public slots:
  // Takes the fields into the choice and closes the dialog; a field that is
  // not of its form shows its message and keeps the dialog open.
  void accept() override;

 private slots:
  // Opens the help at its missing-data topic.
  void showHelp();

 private:
  // Shows `message` over the dialog and selects `field` for the correction.
  void refuse(QLineEdit* field, const char* message);

  MissingDataChoice m_choice;
  QString m_reportPath;
  QString m_programDirectory;
  QLineEdit* m_codeField = nullptr;
  QLineEdit* m_percentField = nullptr;
  QLineEdit* m_individualPercentField = nullptr;
  QLineEdit* m_reportField = nullptr;
};

}  // namespace velmora::ui
