// The dialog of an item of the Analysis menu: AMOVA, pairwise Phi_PT or PCoA.
//
// It asks for the distance file, the group file and the population files'
// path prefix (each with a Browse button; the first text is the files of the
// session's last run), and for what the analysis takes: permutations, seed,
// clone correction and the correction of non-Euclidean distances (AMOVA and
// pairwise Phi_PT), or the number of axes (PCoA). OK checks every field
// before anything starts, in the words of velmora-amova and velmora-pcoa:
// the numbers as their command lines judge them, the files as their readers
// do (the group and population files whole, the distance file's header).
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

#include "ui/analysis/analysis_jobs.h"
#include "ui/analysis/analysis_runner.h"
#include "ui/platform/file_dialog.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace velmora::ui {

class AnalysisDialog : public QDialog {
  Q_OBJECT

 public:
  // What the dialog needs of the program around it.
  struct Context {
    AnalysisFiles files;       // the fields' first text (the last run's files)
    QString labelsFilePath;    // names for the results windows; empty: numbers
    QString programDirectory;  // where the help file is
    int threadCount = 0;       // of the analysis; 0: every core
  };

  AnalysisDialog(AnalysisKind kind, Context context, QWidget* parent = nullptr);
  ~AnalysisDialog() override;

  // Returns the title of the dialog and of the results of `kind`: "AMOVA", ...
  static QString titleOf(AnalysisKind kind);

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
  // Returns the request the fields make, or shows what is wrong with them
  // (the field at fault takes the focus) and returns false.
  bool readRequest(AnalysisRequest& request);
  // Shows `message` over the dialog and gives `field` the focus.
  void refuse(const QString& message, QWidget* field);
  // Enables the fields and OK (idle) or disables them (a run under way).
  void setRunning(bool running);
  // Opens the results window of the last run, parented as the dialog is.
  void showResults();
  // Fills `field` with a file chosen with the filter `filter`; for the
  // population files, the chosen file's path prefix.
  void browse(QLineEdit* field, const QString& filter, bool populationFile);

  AnalysisKind m_kind;
  Context m_context;
  AnalysisRunner* m_runner = nullptr;
  FileDialog m_fileDialog;
  // The results of the run under way, filled on the runner's thread and read
  // once it has ended.
  std::shared_ptr<AmovaResults> m_amova;
  std::shared_ptr<PairwiseResults> m_pairwise;
  std::shared_ptr<PcoaResults> m_pcoa;

  QLineEdit* m_distanceField = nullptr;
  QLineEdit* m_groupField = nullptr;
  QLineEdit* m_populationField = nullptr;
  QList<QWidget*> m_inputs;  // every field and button a run disables
  QLineEdit* m_permutationsField = nullptr;
  QLineEdit* m_seedField = nullptr;
  QCheckBox* m_cloneCorrectBox = nullptr;
  QComboBox* m_correctionList = nullptr;
  QSpinBox* m_axesBox = nullptr;
  QLabel* m_stageLabel = nullptr;
  QProgressBar* m_progressBar = nullptr;
  QPushButton* m_okButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
};

}  // namespace velmora::ui
