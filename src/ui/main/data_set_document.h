// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's document: the data set in the editor, the file it belongs
// to, and the rules of loading it, saving it and keeping unsaved work.
//
// The document knows the file the editor's text belongs to (the file last
// loaded or saved; none, "Untitled", at start, after New, Close and a load too
// large for the editor) and whether the text changed since (the editor
// document's modified flag, which typing, the Edit commands and undoing back
// to the saved text all set). The caption shows both: "VELMORA: " and the
// file, then " *" while the changes are not saved. Every step that names a
// data file (a load, Save As, New, an import, the question's save) sets the
// settings' dataFilePath and outputDirectory together, since a run writes
// beside the file it reads.
//
// Unsaved work is never lost without a question. maybeSave asks "Save changes
// to NAME?" (Yes, No, Cancel; Cancel keeps everything as it was) and Yes
// writes to the document's file without the overwrite question, or goes
// through Save As when it has none; confirmRunOnSavedFile asks before a run
// whether to save the changes the run would not read; readyForAnalysis asks
// the same before an analysis of the data file, after saving a text that has
// no file yet. The window asks them before whatever would drop the text.
//
// A data file too large for the editor is not loaded: the editor is emptied,
// holds nothing to save, and its text is never written over that file. An
// imported data set is a document of no file yet ("Untitled (imported from
// NAME)") and unsaved; one too large for the editor is written to a data file
// the user names and loaded as a load too large for the editor is. The
// document's labels (ui/main/document_labels.h) follow it: read at a load,
// written beside every file it is saved to.
//
// The questions are the platform layer's message boxes and file dialog, shown
// over the window the document is handed (or the window asking); the document
// tells the window what changed through its signals.
#pragma once

#include <QObject>
#include <QString>

#include "ui/main/document_labels.h"
#include "ui/platform/file_dialog.h"

class QWidget;

namespace velmora::ui {

class DataSetEditor;
struct ImportedDocument;
struct SharedSettings;

// What loading a data file made of it.
enum class OpenOutcome { Loaded, TooLarge, Failed };

class DataSetDocument : public QObject {
  Q_OBJECT

 public:
  // The document of `editor`'s text. `window` shows its questions and owns it;
  // `editor` and `settings` must outlive it.
  DataSetDocument(DataSetEditor* editor, SharedSettings& settings, QWidget* window);

  // Returns the caption: "VELMORA: " and the file, then " *" while unsaved.
  QString caption() const;
  // Returns true when the editor holds changes that are not saved.
  bool isModified() const;

  // Loads the data file at `path` into the editor. Loaded: the editor holds
  // the file's text, which belongs to that file, its labels are those beside
  // it, and `loaded` tells. TooLarge: the editor is emptied and belongs to no
  // file, the caption still names the file last loaded, no message is shown.
  // Failed: the open-failure message was shown and nothing changed.
  OpenOutcome load(const QString& path);
  // The load steps of a chosen data file: dataFilePath becomes `path`, which
  // is loaded; a file too large for the editor is marked in dataFileTooLarge
  // and the user told so.
  void open(const QString& path);
  // The Open dialog, then open(); a cancel ends it.
  void openFromDialog();

  // Writes the editor to `path` (ui/main/data_set_file.h) and its labels
  // beside it; the text then belongs to `path`. An existing file is replaced
  // only after Yes to "Overwrite existing file?"; the file found too large
  // for the editor never is. A failure shows its message and changes nothing.
  // Returns true when the text was written.
  bool saveTo(const QString& path);
  // The Save As dialog over `over` (null: the window), then saveTo(); returns
  // true when the text was written, false after a cancel.
  bool saveAs(QWidget* over = nullptr);
  // Asks "Save changes to NAME?" over `over` (null: the window) when the
  // editor holds unsaved changes; returns true when the caller may go on: no
  // changes, No, or Yes and the save succeeded.
  bool maybeSave(QWidget* over = nullptr);
  // The stale-run question, asked over `over` at Start: returns false when
  // the run must not go on.
  bool confirmRunOnSavedFile(QWidget* over);
  // Before an analysis that reads the data file: a text that belongs to no
  // file yet (after New, an import) is saved first through Save As over
  // `over`, since there is nothing on disk to read; otherwise Start's
  // question. Returns false when the analysis must not go on (a cancel, a
  // save that failed).
  bool readyForAnalysis(QWidget* over);
  // Returns true when the editor's text belongs to a file (loaded or saved).
  bool belongsToFile() const { return !m_currentFile.isEmpty(); }

  // New: the editor is emptied and belongs to no file; dataFilePath becomes
  // "Untitled".
  void startNew();
  // Close: saves the editor to dataFilePath, then empties it; the document
  // belongs to no file.
  void close();
  // The editor takes `imported` as a new, unsaved document, or, too large for
  // it, writes it to a data file the user names and loads that; the
  // missing-data choice takes the import's code when states are missing.
  void takeImport(const ImportedDocument& imported);

 signals:
  // The caption changed to `caption`.
  void captionChanged(const QString& caption);
  // The data file at `path` was loaded into the editor.
  void loaded(const QString& path);

 private:
  // The editor's text now belongs to the file at `path` (empty: to no file,
  // "Untitled") and holds no unsaved changes; the caption names `path`.
  void setCurrentFile(const QString& path);
  // Tells the caption as it now stands.
  void updateCaption();
  // dataFilePath becomes `path`; outputDirectory becomes its folder.
  void setDataFile(const QString& path);
  // Saves the editor's text to the current file without the overwrite
  // question, or through Save As when there is none; the saved file becomes
  // the current data file. Returns true when the text was written.
  bool saveDocument(QWidget* over);
  // Writes the editor's text to `path`, asking the overwrite question first
  // when `askOverwrite`; returns true when it was written.
  bool writeEditorTo(const QString& path, bool askOverwrite);
  void prepareFileDialog();
  void takeFittingImport(const ImportedDocument& imported);
  // Writes an import too large for the editor to a data file the user names
  // and opens that file.
  void importTooLarge(const ImportedDocument& imported);
  void takeImportedMissingCode(const ImportedDocument& imported);
  // The document's labels become those beside `path`, loaded or not; labelsFilePath follows.
  void takeLabelsBeside(const QString& path, bool loaded);

  DataSetEditor* m_editor;
  SharedSettings& m_settings;
  QWidget* m_window;
  // Open and Save As share it, so each starts at the path the other chose.
  FileDialog m_fileDialog;
  // The names behind the document's numbers, written beside it at every save.
  DocumentLabels m_labels;
  // The data file last found too large for the editor. The editor never held
  // its text, so saving the editor over it would destroy the data set.
  QString m_tooLargeFilePath;
  // The file the editor's text belongs to, where "Save changes" writes it:
  // the file last loaded or saved; empty ("Untitled") at start, after New,
  // Close and a load too large for the editor.
  QString m_currentFile;
  // The path the caption names: as m_currentFile, except that a load too
  // large for the editor leaves the caption as it was.
  QString m_captionPath;
};

}  // namespace velmora::ui
