// The output-files dialog, opened modally by "2-Level" and "3-Level": where
// the user names the output files, picks the distance measure and starts a run.
//
// The dialog is built afresh from its fixed layout every time it opens, so it
// always shows the default names, the first measure and empty status lines.
// It checks nothing itself: Start hands the run to the engine's run driver
// through a DialogRunHost, which reads the fields and reports into the two
// status lines. No button is the default or the cancel button: Enter and
// Escape mean nothing here, except that Enter presses a button that has the
// focus, as Space does. The window has no close box; it closes through
// Cancel, at the end of a run, or when the program ends.
#pragma once

#include <QDialog>
#include <optional>

#include "engine/run_driver.h"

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

  explicit OutputFilesDialog(QWidget* parent = nullptr);
  ~OutputFilesDialog() override;

  // The controls, for the run's front end and the tests; never null.
  QComboBox* measureList() const { return m_measureList; }
  QLineEdit* distanceFileField() const { return m_distanceFileField; }
  QLineEdit* groupFileField() const { return m_groupFileField; }
  QLineEdit* populationNameField() const { return m_populationNameField; }
  QLineEdit* fingerprintFileField() const { return m_fingerprintFileField; }
  QPushButton* startButton() const { return m_startButton; }
  QPushButton* cancelButton() const { return m_cancelButton; }
  QPushButton* helpButton() const { return m_helpButton; }
  QLabel* stageCaption() const { return m_stageCaption; }
  QLabel* rowCaption() const { return m_rowCaption; }

  // Returns how the last Start ended; nullopt before the first Start.
  std::optional<RunOutcome> lastOutcome() const { return m_lastOutcome; }

 public slots:
  // Runs the Start command against the shared settings; returns when the run has ended.
  void start();
  // Returns nothing; shows the help file's table of contents.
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
  // Creates every control at its place; `dpiX`, `dpiY` convert the twips.
  void buildControls(qreal dpiX, qreal dpiY);
  // Sizes the window and centres it on its screen, frame included once known.
  void placeWindow();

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
  std::optional<RunOutcome> m_lastOutcome;
};

}  // namespace velmora::ui
