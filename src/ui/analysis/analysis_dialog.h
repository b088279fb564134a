// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog of an item of the Analysis menu. What it asks for is its form's
// (analysis_form.h): for AMOVA, pairwise Phi_PT, PCoA and the Mantel test the
// distance file, the group file and the population files' path prefix (the
// first text is the files of the session's last run) and what the analysis
// takes; for the diversity analysis the main window's data set and its levels. OK checks
// every field before anything starts, in the words of the command lines: the
// numbers as they judge them, the files as their readers do. Fields that
// made a job are remembered (ui/platform/settings_store.h): the next dialog
// of the kind starts with them, also after a restart of the program, the
// files of the session's last run coming first.
//
// The analysis then runs off the window's thread (AnalysisRunner) while the
// dialog shows its stage and a progress bar; the main window stays usable.
// Cancel (also Escape and the window's close) stops a run within a fraction
// of a second, and the dialog is ready for another; without a run it closes
// the dialog. A run that fails says why in a message box and leaves the
// dialog open; one that succeeds opens its results window and closes the
// dialog. The dialog is not modal and deletes itself once closed; destroyed
// during a run (the program ending), it stops the run and waits for it.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "ui/analysis/analysis_form.h"
#include "ui/analysis/analysis_runner.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora::ui {

class AnalysisDialog : public QDialog {
  Q_OBJECT

 public:
  // What the dialog needs of the program around it.
  using Context = AnalysisForm::Context;

  AnalysisDialog(AnalysisKind kind, Context context, QWidget* parent = nullptr);
  ~AnalysisDialog() override;

 signals:
  // A run succeeded and its results window, `window`, is shown.
  void resultsShown(QWidget* window);

 protected:
  // Cancel, Escape and the window's close: stops a run, else closes the dialog.
  void reject() override;

 private slots:
  // OK: checks the fields and starts the run.
  void startRun();
  void showProgress(const QString& stage, qint64 done, qint64 total);
  void runEnded(AnalysisRunner::Outcome outcome, const QString& message);

 private:
  // Shows `message` (when there is one) over the dialog and gives `field` the focus.
  void refuse(const QString& message, QWidget* field);
  // Enables the fields and OK (idle) or disables them (a run under way).
  void setRunning(bool running);
  // Opens the results window of the last run, parented as the dialog is.
  void showResults();

  Context m_context;
  std::unique_ptr<AnalysisForm> m_form;
  AnalysisRunner* m_runner = nullptr;
  QList<QWidget*> m_inputs;  // every field and button a run disables
  QLabel* m_stageLabel = nullptr;
  QProgressBar* m_progressBar = nullptr;
  QPushButton* m_okButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
};

}  // namespace velmora::ui
