// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main window: the data-set editor filling the window, the
// File, Edit, Make files, Analysis and Help menus, and the data set's file.
//
// The window owns its document (ui/main/data_set_document.h), which holds the
// editor's text, the file it belongs to and the rules of loading, saving and
// unsaved changes; the window's File commands and public routines call it,
// and the window shows its caption and keeps the recent-files list
// (addRecentFile) and the Close item. It loads once, when it is first shown:
// the program's directory becomes the working directory and the window takes
// its size of 8325 x 5115 twips and centres itself.
//
// It opens the output-files dialog, the About box and the Analysis dialogs
// (which open the results windows) as its own children and hands each what it
// needs; exitOnUserClose closes them with it. The Missing Data dialog writes
// the missing-data choice of the settings; a completed run leaves its files in
// the settings' lastRunFiles and its individuals table in lastRunIndividuals,
// where Export Arlequin Project, Individuals File and the Analysis dialogs
// start.
//
// Before Exit, the window system's close of this window or of the About box,
// New, Open Data File, Import Data Set... and a recent-files entry the window
// has the document ask to save unsaved changes, and before a run whether to
// save the changes the run would not read. SIGTERM and the end of the session
// end the program as they always did, asking nothing.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

#include "ui/platform/close_reason.h"
#include "ui/main/data_set_document.h"
#include "ui/main/import_export_commands.h"
#include "ui/prep/output_files_dialog.h"

class QAction;
class QMenu;

namespace velmora::ui {

class AboutBox;
class DataSetEditor;
struct SharedSettings;
enum class AnalysisKind;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The window's outer size in twips.
  static constexpr int widthTwips = 8325;
  static constexpr int heightTwips = 5115;

  // `settings` are the program's shared settings; they must outlive the window.
  explicit MainWindow(SharedSettings& settings, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Loads the data file at `path` into the editor. Loaded: the editor holds
  // the file's text, Close is enabled, `path` is in the recent-files list and
  // the caption names it. TooLarge: the file exceeds the editor's capacity;
  // the editor is emptied and nothing else changes, no message is shown.
  // Failed: the file could not be read; the open-failure message was shown
  // and nothing changed.
  OpenOutcome openDataSet(const QString& path);

  // Saves the editor to `path`: its text, lines ended by CR LF, followed by
  // one more CR LF. An existing file is replaced only after the user answers
  // Yes to the overwrite prompt; on success the caption names `path`. A
  // failure shows the save-failure message and leaves the caption unchanged.
  // While the data file at `path` is the one too large for the editor, it is
  // never written over: a message says so instead.
  void saveDataSet(const QString& path);

  // Adds `path` to the recent-files list unless it is listed, and shows the
  // list's separator.
  void addRecentFile(const QString& path);

  // exitOnUserClose (ui/platform/program_exit.h) over the About box standing in front
  // of this window, this window and its output-files dialog. The About boxes
  // the window opens are connected to it; the start-up sequence connects the
  // start-up box and the termination watch.
  void exitOnUserClose(CloseReason reason);

  // Returns true when a window may close for `reason` as far as the editor's
  // text is concerned: always, except that the window system's close
  // (closedByUser) first asks to save unsaved changes, and Cancel, or a save
  // that fails or is cancelled, returns false. `over` is the window asking
  // (null: this one). The About boxes use it as their close guard.
  bool mayClose(CloseReason reason, QWidget* over = nullptr);

  // Opens the data file at `path` as File > Open Data File does with that
  // file chosen (the program's FILE argument): asks to save unsaved changes,
  // makes the file's folder the working directory and runs the load steps.
  void openDataFileAt(const QString& path);

 protected:
  // Runs the load steps at the first showing.
  void showEvent(QShowEvent* event) override;
  // Returns QMainWindow's answer; places the window again once its frame is known.
  bool event(QEvent* event) override;
  // Hands the close reason to exitOnUserClose; never refuses the closing.
  void closeEvent(QCloseEvent* event) override;

 private slots:
  // The menu commands. Each returns when its work is done (Make files and
  // About after their modal window has closed) and ends silently at a failure
  // of its own steps; the routines they call show their own messages.

  // New: empties the editor; dataFilePath becomes "Untitled".
  void newFile();
  // Open Data File: the Open dialog, then the load steps; a cancel ends it.
  void openDataFile();
  // Import Data Set...: asks to save unsaved changes, then reads a file of
  // another format into the editor as a new document that belongs to no file
  // yet ("Untitled (imported from NAME)"), or, too large for the editor, into
  // a data file the user names; sets the missing-data choice's code when
  // states are missing.
  void importDataSet();
  // Save As...: the Save As dialog, then saveDataSet; a cancel changes nothing.
  void saveAs();
  // Close: saves the editor to dataFilePath, empties it, disables Close.
  void closeDataFile();
  // Exit: ends the program at once once unsaved changes are saved or given up.
  void exitProgram();
  // A recent-files entry: 0 is the separator (nothing), entries count from 1.
  void openRecentFile(int index);
  // The Edit menu opening: Cut and Copy follow whether text is selected.
  void editMenuOpening();
  // Cut, Copy, Paste: through the clipboard's text, replacing the selection.
  void cut();
  void copy();
  void paste();
  // Fonts: the font dialog chooses the editor's font.
  void fonts();
  // Make files: 0 "2-Level", 1 "3-Level"; sets twoLevelAnalysis and opens the
  // output-files dialog modally.
  void makeFiles(int index);
  // Missing Data...: the dialog of the missing-data choice; OK keeps what it holds.
  void missingData();
  // Export Arlequin Project...: the project of the last run's files.
  void exportArlequinProject();
  // Individuals File...: the last run's individuals file, where the user says.
  void exportIndividualsFile();
  // Diversity, AMOVA, Pairwise Phi_PT, PCoA, Tree: opens the dialog of
  // `kind`, not modal, its fields filled with the files of the last run, or
  // for Diversity and Tree with the document's data set.
  void analysis(AnalysisKind kind);
  // View Help File: the help file's table of contents.
  void viewHelpFile();
  // About: aboutFromMenu becomes 1 and the About box is shown modally.
  void about();

 private:
  void createActions();
  void createMenus();
  // Runs the window's load steps once: working directory, size, centring.
  void load();
  // Sizes the window to its outer size and centres it on its screen.
  void placeWindow();
  QString selectedText() const;
  void onClipboardKey(int index);
  // Returns what the output-files dialog needs of this window and the settings.
  OutputFilesDialog::Context outputFilesDialogContext();
  // Returns the About box shown in front of this window, or nullptr.
  AboutBox* standingAboutBox() const;

  SharedSettings& m_settings;
  DataSetEditor* m_editor = nullptr;
  DataSetDocument* m_document = nullptr;
  ImportExportCommands m_formatCommands;
  bool m_loaded = false;
  bool m_frameUnknown = false;  // placed before the window system told the frame

  QMenu* m_fileMenu = nullptr;
  QMenu* m_editMenu = nullptr;
  QMenu* m_makeFilesMenu = nullptr;
  QMenu* m_analysisMenu = nullptr;
  QMenu* m_helpMenu = nullptr;

  QAction* m_newAction = nullptr;
  QAction* m_openAction = nullptr;
  QAction* m_importAction = nullptr;
  QAction* m_saveAsAction = nullptr;
  QAction* m_closeAction = nullptr;
  QAction* m_fileSeparator = nullptr;
  QAction* m_exitAction = nullptr;
  QAction* m_recentSeparator = nullptr;
  QList<QAction*> m_recentActions;
  QAction* m_cutAction = nullptr;
  QAction* m_copyAction = nullptr;
  QAction* m_pasteAction = nullptr;
  QAction* m_editSeparator = nullptr;
  QAction* m_fontsAction = nullptr;
  QAction* m_twoLevelAction = nullptr;
  QAction* m_threeLevelAction = nullptr;
  QAction* m_makeFilesSeparator = nullptr;
  QAction* m_missingDataAction = nullptr;
  QAction* m_exportArlequinAction = nullptr;
  QAction* m_individualsAction = nullptr;
  QAction* m_diversityAction = nullptr;
  QAction* m_treeAction = nullptr;
  QAction* m_amovaAction = nullptr;
  QAction* m_pairwiseAction = nullptr;
  QAction* m_pcoaAction = nullptr;
  QAction* m_mantelAction = nullptr;
  QAction* m_viewHelpAction = nullptr;
  QAction* m_helpSeparator = nullptr;
  QAction* m_aboutAction = nullptr;
};

}  // namespace velmora::ui
