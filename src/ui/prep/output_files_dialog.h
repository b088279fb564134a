// SPDX-License-Identifier: GPL-3.0-or-later
// The output-files dialog, opened modally by "2-Level" and "3-Level": where
// the user names the output files, picks the distance measure and starts a run.
//
// The dialog is built afresh from its fixed layout every time it opens, so it
// always shows the default names, the first measure and empty status lines.
// It checks nothing itself: Start hands the run to the engine's run driver
// through a DialogRunHost, which reads the fields and reports into the two
// status lines. What the run needs of the program around the dialog (the
// shared settings, whether the editor is empty) comes from whoever opens it,
// as a Context. No button is the default or the cancel button: Enter and
// Escape mean nothing here, except that Enter presses a button that has the
// focus, as Space does. The window has no close box; it closes through
// Cancel, at the end of a run, or when the program ends. It is a dialog with
// the main window as its transient parent and asks the window manager for no
// minimise or maximise button; a window manager that minimises it anyway
// cannot hide it, nor the main window behind it (ModalWindowKeeper).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "prep/run_driver.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::ui {

class OutputFilesDialog : public QDialog {
  Q_OBJECT

 public:
  // The window's size in twips; the client area gets it whole (see placeWindow()).
  static constexpr int widthTwips = 6450;
  static constexpr int heightTwips = 4290;

  // What the dialog needs of the program around it, given by whoever opens it.
  struct Context {
    // Returns the shared settings the run reads; called at Start. Empty: a
    // run with no data file named.
    std::function<RunSettings()> runSettings;
    // Returns true when the main window's editor holds no text; called at
    // Start. Empty: there is no editor, so no data set in it either.
    std::function<bool()> editorIsEmpty;
    // Called at Start once the names and the data test passed, before the
    // run reads anything, with the window to ask over: returns false when the
    // run must not go on yet (the user cancelled, or saving the editor's
    // changes failed); the dialog then stays open. runSettings is read again
    // afterwards. Empty: the run goes on.
    std::function<bool(QWidget* over)> confirmRunOnSavedFile;
    // Returns what a run over `settings` is given beyond the dialog's own:
    // the labels file that names its individuals, the missing-data report.
    // Called at Start, and again when runSettings was read anew after
    // confirmRunOnSavedFile (a save may have named another data file).
    // Empty: neither.
    std::function<RunOptions(const RunSettings& settings)> runOptions;
    // Called when a run has completed, after its last message, with the
    // settings the run read, the names it was given and the text of its
    // individuals file (velmora-prep --individuals-file's bytes). Empty:
    // nothing is told.
    std::function<void(const RunSettings& settings, const RunInputs& inputs, const std::string& individualsTable)>
        runCompleted;
    // The folder that holds the help file the Help button opens.
    QString programDirectory;
    // A flag that stops a run at once when requested (SIGTERM); may be null.
    const StopFlag* stop = nullptr;
  };

  explicit OutputFilesDialog(Context context, QWidget* parent = nullptr);
  ~OutputFilesDialog() override;

  // Returns the four names, as UTF-8, and the selected measure, as a run reads them.
  RunInputs inputs() const;

 signals:
  // Emitted when a Start has ended, with how it ended (the dialog may be closed by then).
  void runEnded(velmora::RunOutcome outcome);

 private slots:
  // Runs the Start command; returns when the run has ended.
  void start();
  // Shows the help file's table of contents.
  void showHelp();

 protected:
  // Puts the focus on the measure list.
  void showEvent(QShowEvent* event) override;
  // Returns QDialog's answer; centres the window again once its frame is known.
  bool event(QEvent* event) override;
  // Swallows Escape and Enter; Enter presses a button that has the focus.
  void keyPressEvent(QKeyEvent* event) override;
  // Refuses the window system's close command; lets the program's own closes through.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The run's front end reads the fields and writes the status lines and buttons.
  friend class DialogRunHost;

  // Creates every control at its place; `dpiX`, `dpiY` convert the twips.
  void buildControls(qreal dpiX, qreal dpiY);
  // Sizes the window and centres it on its screen, frame included once known.
  void placeWindow();

  // The controls; never null.
  QComboBox* measureList() const { return m_measureList; }
  QLineEdit* distanceFileField() const { return m_distanceFileField; }
  QLineEdit* groupFileField() const { return m_groupFileField; }
  QLineEdit* populationNameField() const { return m_populationNameField; }
  QLineEdit* fingerprintFileField() const { return m_fingerprintFileField; }
  QPushButton* startButton() const { return m_startButton; }
  QPushButton* cancelButton() const { return m_cancelButton; }
  QLabel* stageCaption() const { return m_stageCaption; }
  QLabel* rowCaption() const { return m_rowCaption; }

  Context m_context;
  QComboBox* m_measureList = nullptr;
  QLineEdit* m_distanceFileField = nullptr;
  QLineEdit* m_groupFileField = nullptr;
  QLineEdit* m_populationNameField = nullptr;
  QLineEdit* m_fingerprintFileField = nullptr;
  QPushButton* m_startButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QPushButton* m_helpButton = nullptr;
  QLabel* m_stageCaption = nullptr;
  QLabel* m_rowCaption = nullptr;
  bool m_frameUnknown = false;  // placed before the window system told the frame
};

}  // namespace velmora::ui
