// The program's main window: the data-set editor filling the window, and the
// File, Edit, Make files and Help menus.
//
// The window loads once, when it is first shown (or when the start-up calls
// load() before that): the program's directory becomes the working directory
// and the window takes its size of 8325 x 5115 twips and centres itself. The
// File commands keep the caption, the Close item and the recent-files list;
// the routines of app/program_routines.h do the loading and saving.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>

#include "ui/file_dialog.h"

class QAction;
class QMenu;

namespace velmora::ui {

class DataSetEditor;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The window's outer size in twips.
  static constexpr int widthTwips = 8325;
  static constexpr int heightTwips = 5115;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Runs the window's load steps once: working directory, size, centring.
  // Returns at once when they have run already.
  void load();
  // Returns true once the load steps have run.
  bool isLoaded() const { return m_loaded; }

  // Returns the editor that holds the data set.
  DataSetEditor* editor() const { return m_editor; }
  // Returns the window's file-dialog object, shared by Open and Save As.
  FileDialog& fileDialog() { return m_fileDialog; }
  // Returns the File menu's Close item.
  QAction* closeAction() const { return m_closeAction; }

  // Sets the caption to "VELMORA: " followed by `path`.
  void setCaptionPath(const QString& path);
  // Returns the recent-files entries' paths, in list order.
  QStringList recentFiles() const;
  // Appends an entry for `path` to the recent-files list.
  void appendRecentFile(const QString& path);
  // Shows or hides the recent-files list's separator.
  void setRecentSeparatorVisible(bool visible);

  // Replaces how the output-files dialog is opened (modally, over the window
  // it is given); an empty function restores the default.
  void setOutputFilesDialogOpener(std::function<void(QWidget* owner)> opener);

 public slots:
  // The menu commands. Each returns when its work is done (Make files and
  // About after their modal window has closed) and ends silently at a failure
  // of its own steps; the routines they call show their own messages.

  // New: empties the editor; dataFilePath becomes "Untitled".
  void newFile();
  // Open Data File: the Open dialog, then the load steps; a cancel ends it.
  void openDataFile();
  // Save As...: the Save As dialog, then saveDataSet; a cancel changes nothing.
  void saveAs();
  // Close: saves the editor to dataFilePath, empties it, disables Close.
  void closeDataFile();
  // Exit: ends the program at once, asking nothing.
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
  // View Help File: the help file's table of contents.
  void viewHelpFile();
  // About: aboutFromMenu becomes 1 and the About box is shown modally.
  void about();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createActions();
  void createMenus();
  // The load steps shared by Open Data File and the recent-files entries;
  // `fromDialog` says whether the Open dialog chose the file.
  void runLoadSteps(bool fromDialog);
  // Sizes the window to its outer size and centres it on its screen.
  void placeWindow();
  void prepareFileDialog();
  QString selectedText() const;
  void onClipboardKey(int index);

  DataSetEditor* m_editor = nullptr;
  FileDialog m_fileDialog;
  bool m_loaded = false;
  bool m_frameUnknown = false;  // placed before the window system told the frame
  std::function<void(QWidget*)> m_openOutputFilesDialog;

  QMenu* m_fileMenu = nullptr;
  QMenu* m_editMenu = nullptr;
  QMenu* m_makeFilesMenu = nullptr;
  QMenu* m_helpMenu = nullptr;

  QAction* m_newAction = nullptr;
  QAction* m_openAction = nullptr;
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
  QAction* m_viewHelpAction = nullptr;
  QAction* m_helpSeparator = nullptr;
  QAction* m_aboutAction = nullptr;
};

}  // namespace velmora::ui
